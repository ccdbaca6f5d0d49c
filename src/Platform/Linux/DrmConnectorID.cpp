#include "DrmConnectorID.h"

#include "UniqueFd.h"

#include <QFile>
#include <array>
#include <cerrno>
#include <drm.h>
#include <drm_mode.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <vector>

namespace Lumivane {

namespace {

int retryingIoctl(int fd, unsigned long request, void* argument)
{
    for (;;) {
        const int result = ::ioctl(fd, request, argument);
        if (result == 0 || errno != EINTR)
            return result;
    }
}

// The connector ids of the card. Read twice, the count first; a hotplug in between asks again.
std::vector<std::uint32_t> connectorIDs(int fd)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        drm_mode_card_res counts {};
        if (retryingIoctl(fd, DRM_IOCTL_MODE_GETRESOURCES, &counts) != 0 || counts.count_connectors == 0)
            return {};
        // A card has a few dozen connectors at most; anything far beyond is no card to trust.
        if (counts.count_connectors > 1024)
            return {};
        std::vector<std::uint32_t> ids(counts.count_connectors);
        drm_mode_card_res resources {};
        resources.connector_id_ptr = reinterpret_cast<std::uintptr_t>(ids.data());
        resources.count_connectors = counts.count_connectors;
        if (retryingIoctl(fd, DRM_IOCTL_MODE_GETRESOURCES, &resources) != 0)
            return {};
        if (resources.count_connectors <= ids.size()) {
            ids.resize(resources.count_connectors);
            return ids;
        }
    }
    return {};
}

} // namespace

QString drmConnectorName(std::uint32_t type, std::uint32_t typeIndex)
{
    // Indexed by DRM_MODE_CONNECTOR_*, as the kernel names connectors in sysfs.
    static constexpr std::array<const char*, 21> names { "Unknown", "VGA", "DVI-I", "DVI-D", "DVI-A",
        "Composite", "SVIDEO", "LVDS", "Component", "DIN", "DP", "HDMI-A", "HDMI-B", "TV", "eDP", "Virtual",
        "DSI", "DPI", "Writeback", "SPI", "USB" };
    static_assert(DRM_MODE_CONNECTOR_USB == names.size() - 1);
    const QString typeName
        = type < names.size() ? QString::fromLatin1(names[type]) : QStringLiteral("Unknown");
    return typeName + QLatin1Char('-') + QString::number(typeIndex);
}

std::optional<std::map<QString, std::uint32_t>> drmConnectorObjectIDs(const QString& deviceNode)
{
    const QByteArray path = QFile::encodeName(deviceNode);
    // Reading the connectors needs no write access, and a reader never sets modes by mistake.
    const UniqueFd fd(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!fd.isValid())
        return std::nullopt;
    struct stat status
    {
    };
    if (::fstat(fd.get(), &status) != 0 || !S_ISCHR(status.st_mode))
        return std::nullopt;

    std::map<QString, std::uint32_t> ids;
    for (const std::uint32_t id : connectorIDs(fd.get())) {
        // One mode slot and no other arrays: the kernel then reports the connector as it is, without
        // the forced probe that a mode count of 0 asks for.
        drm_mode_modeinfo mode {};
        drm_mode_get_connector connector {};
        connector.connector_id = id;
        connector.modes_ptr = reinterpret_cast<std::uintptr_t>(&mode);
        connector.count_modes = 1;
        if (retryingIoctl(fd.get(), DRM_IOCTL_MODE_GETCONNECTOR, &connector) != 0)
            continue;
        ids.emplace(drmConnectorName(connector.connector_type, connector.connector_type_id), id);
    }
    return ids;
}

std::optional<std::uint32_t> drmConnectorObjectID(const QString& deviceNode, const QString& connectorName)
{
    const auto ids = drmConnectorObjectIDs(deviceNode);
    if (!ids)
        return std::nullopt;
    const auto it = ids->find(connectorName);
    if (it == ids->end())
        return std::nullopt;
    return it->second;
}

} // namespace Lumivane
