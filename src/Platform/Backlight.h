#pragma once

#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <optional>

namespace Lumivane {

// The system's brightness service for built-in panels. Levels are fractions of the panel's range, passed
// as 32-bit floats. Reads and writes are safe from any thread; change registrations are made on the main
// thread.
class Backlight
{
public:
    // A change notice: the display it was registered for, and the notice's details, whose "value"
    // carries the new level.
    using ChangeNotice = std::function<void(std::uint32_t displayID, const QVariantMap& details)>;

    virtual ~Backlight() = default;

    // The service can read and set brightness at all.
    virtual bool isAvailable() const = 0;
    // Whether the display's brightness can be set; nothing when the service cannot tell.
    virtual std::optional<bool> canChangeBrightness(std::uint32_t displayID) const = 0;
    // The display's current level; nothing when it cannot be read.
    virtual std::optional<float> brightness(std::uint32_t displayID) const = 0;
    // Sets the display's level; false when the service refused or could not be reached.
    virtual bool setBrightness(std::uint32_t displayID, float level) = 0;
    // Tells the rest of the desktop about a level just set, where the service does not do so itself.
    virtual void announceBrightness(std::uint32_t displayID, float level) = 0;

    // The service can deliver change notices.
    virtual bool hasChangeNotices() = 0;
    // Delivers the display's change notices to notice until unregistered; false when the display cannot
    // be watched. A new registration for a display replaces the old one.
    virtual bool registerForChanges(std::uint32_t displayID, ChangeNotice notice) = 0;
    virtual void unregisterForChanges(std::uint32_t displayID) = 0;
};

} // namespace Lumivane
