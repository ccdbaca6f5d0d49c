#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <optional>

namespace Lumivane {

// The kernel's object id of a connector, asked of the DRM device itself. Kernels before sysfs showed
// "connector_id" still hand it out here, and it is the id an X server's RandR "CONNECTOR_ID" carries.
//
// deviceNode is the card's node ("/dev/dri/card0"); connectorName the connector's kernel name ("DP-1",
// "HDMI-A-1"). The connector is looked up without probing it, so no EDID is read and no output flickers.
// Nothing when the node is no DRM device, cannot be opened, or has no such connector.
std::optional<std::uint32_t> drmConnectorObjectID(const QString& deviceNode, const QString& connectorName);

// Every connector of the card by its kernel name, asked with the device opened once, read-only.
// Nothing when the node cannot be opened or is no character device; an empty map when it answers no
// DRM request.
std::optional<std::map<QString, std::uint32_t>> drmConnectorObjectIDs(const QString& deviceNode);

// The kernel's name of the typeIndex-th connector of a DRM connector type ("HDMI-A-1").
QString drmConnectorName(std::uint32_t type, std::uint32_t typeIndex);

} // namespace Lumivane
