#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace Lumivane {

// Display numbers of DRM connectors, shared by everything that names a display by its connector (the
// display list, the backlight, the X gamma tables), so that all of them agree.
//
// A connector with a kernel id is numbered by that id, the id an X server's RandR "CONNECTOR_ID"
// carries. Ids are per card, so on a machine with several cards only the first card (the lowest
// cardN with connectors) keeps its bare ids; the connectors of every other card carry the card's
// index in the top 8 bits (cardN-DP-1 with id 77 is N << 24 | 77). Kernel ids stay far below 2^24,
// so the two ranges never meet, and a machine with one card numbers its displays as before. A
// connector without a known id is numbered by a stable hash (32-bit FNV-1a) of its sysfs folder's
// name ("card0-DP-1"), which names the card too.

// The display number of the output on a DRM connector, given the connector's sysfs folder
// (".../class/drm/card0-eDP-1"). The id comes from the folder's "connector_id" or, on kernels that do
// not show it, for a folder in <root>/sys, from the card's device <root>/dev/dri/cardN, asked once
// per connector folder and process. Stable while the output stays on the same port.
std::uint32_t drmDisplayID(const QString& connectorPath);

// The kernel's id of the connector (card-local), as drmDisplayID finds it; nothing when unknown.
std::optional<std::uint32_t> drmConnectorID(const QString& connectorPath);

// An output of an X server as RandR shows it.
struct RandROutput
{
    QByteArray name;
    // Its "CONNECTOR_ID" property, when the driver sets one.
    std::optional<std::uint32_t> connectorID;
    bool connected = false;
    // Its "EDID" property: the monitor's EDID as the driver read it; empty when it sets none.
    QByteArray edid {};
};

// The display numbers of an X screen's outputs, in their order, matched to the DRM connectors in the
// sysfs class folder (".../class/drm") so that they agree with drmDisplayID:
// - an output with a connector id is the connector with that id, or among several cards' connectors
//   with that id, the one whose kernel name the output's name spells;
// - an output without one is the connector whose kernel name its name spells ("DP-1"; "HDMI-1" is
//   "HDMI-A-1"; a secondary GPU's "DP-1-2" is "DP-2"), but only when the names of every connected
//   output spell connected connectors, so that a driver that names outputs its own way is never
//   taken for one that names them as the kernel does;
// - a connected output that neither rule places is the connected connector whose EDID is the same as
//   the output's, when no other connector and no other output has that EDID (drivers that set no
//   connector id and name outputs their own way, such as "HDMI-A-0" or "DisplayPort-0");
// - an output with a connector id that no connector in the folder has keeps the bare id (a sysfs
//   that shows nothing); any other output is numbered by the hash of its name, which names no
//   connector, so that a doubtful match never changes another display's tables.
std::vector<std::uint32_t> randrDisplayIDs(
    const std::vector<RandROutput>& outputs, const QString& drmClassFolder);

// The display number of an X output that matches no connector: 32-bit FNV-1a of its name.
std::uint32_t hashedDisplayID(QByteArrayView name);

// A connector of a built-in panel (eDP, LVDS or DSI), by its sysfs folder name ("card0-eDP-1").
bool isBuiltInConnector(const QString& connectorName);

// The connector's "status" attribute says a display is plugged in, by its sysfs folder.
bool isConnectorConnected(const QString& connectorPath);

} // namespace Lumivane
