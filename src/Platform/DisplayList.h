#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace Lumivane {

// Numbers a display reports of itself.
struct DisplayNumbers
{
    std::uint32_t vendor = 0;
    std::uint32_t model = 0;
    std::uint32_t serial = 0;

    friend bool operator==(const DisplayNumbers&, const DisplayNumbers&) = default;
};

// One online display as the platform lists it.
struct ListedDisplay
{
    // The display number: stable while the display stays on the same port.
    std::uint32_t number = 0;
    // The unit the display hangs off (on Linux the DRM card's number); orders identical displays after
    // their location.
    std::uint32_t unit = 0;
    bool isBuiltIn = false;
    // Where the display is attached (on Linux the connector's sysfs path, the same text as the registry
    // path of its monitor link); empty when unknown.
    QString location;
    // The display's EDID as the platform has it: possibly empty, cut short or damaged.
    QByteArray edid;
    // Numbers the system gives a display that has no EDID of its own, such as one it streams to another
    // device. The DRM backend never has such displays: its numbers always come from the EDID.
    std::optional<DisplayNumbers> reportedNumbers;
};

// The EDID of the connector behind one monitor link, by the link's registry path.
struct LinkEDID
{
    QString registryPath;
    QByteArray edid;
};

// The online displays as the platform sees them. Every call reads the system afresh; implementations are
// safe to call from any thread.
class DisplayList
{
public:
    virtual ~DisplayList() = default;

    // The online displays, in the platform's order.
    virtual std::vector<ListedDisplay> onlineDisplays() const = 0;
    // The EDIDs of the external connectors that monitor links are found on, whether or not their display
    // is online.
    virtual std::vector<LinkEDID> linkEDIDs() const = 0;
    // The display with this number is asleep (powered down by the desktop); false for a number not
    // listed.
    virtual bool isAsleep(std::uint32_t number) const = 0;

    // Finds the connector in a link's registry path and in a display's location, telling apart identical
    // displays on different ports.
    static QString connectorPattern() { return QStringLiteral("card[0-9]+-[A-Za-z0-9-]+"); }
};

} // namespace Lumivane
