#pragma once

#include "DisplayList.h"

#include <QString>

namespace Lumivane {

// The online displays as the kernel's DRM connectors show them: every connector that is connected and
// enabled (driven by the desktop), with its EDID. The display number is the connector's (drmDisplayID),
// the location its sysfs path, which is also the registry path of the monitor link on it.
//
// Reads <root>/sys (and, on kernels that do not show connector ids there, <root>/dev/dri), so that tests
// can point it at a fixture tree. Only sysfs attributes and the DRM device's connector list are read;
// no I2C adapter is ever opened here.
class DrmDisplayList final : public DisplayList
{
public:
    explicit DrmDisplayList(QString root = QStringLiteral("/"));

    // Sorted by connector name.
    std::vector<ListedDisplay> onlineDisplays() const override;
    // Every connected connector that is not a built-in panel's.
    std::vector<LinkEDID> linkEDIDs() const override;
    // The connector's "dpms" attribute says the desktop has powered the display down.
    bool isAsleep(std::uint32_t number) const override;

    // The largest EDID there is (256 blocks of 128 bytes); what lies beyond is not read.
    static constexpr qint64 maximumEDIDSize = 256 * 128;

private:
    struct Connector
    {
        QString name;
        QString path;
        std::uint32_t card = 0;
    };
    std::vector<Connector> connectors() const;

    const QString m_root;
};

} // namespace Lumivane
