#pragma once

#include <QString>
#include <cstdint>

namespace Lumivane {

// The display number of the output on a DRM connector, given the connector's sysfs folder
// (".../class/drm/card0-eDP-1"): its connector id where the kernel shows it in sysfs or, for a folder in
// <root>/sys, where the card's device <root>/dev/dri/cardN tells it; otherwise a stable hash (32-bit
// FNV-1a) of the folder's name. The connector id is what RandR's "CONNECTOR_ID" carries, so the gamma
// tables number the output alike. Stable while the output stays on the same port.
std::uint32_t drmDisplayID(const QString& connectorPath);

// A connector of a built-in panel (eDP, LVDS or DSI), by its sysfs folder name ("card0-eDP-1").
bool isBuiltInConnector(const QString& connectorName);

// The connector's "status" attribute says a display is plugged in, by its sysfs folder.
bool isConnectorConnected(const QString& connectorPath);

} // namespace Lumivane
