#pragma once

#include "AVServiceTransport.h"
#include "DisplayIdentity.h"
#include "OnlineDisplay.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace Lumivane {

class AVServiceDirectory;
class DisplayList;

// The online displays with their identities, and the monitor link of each external display. Keeps no
// state: every call reads the platform afresh, from any thread.
namespace DisplayRegistry {

// Every online display in the platform's order, named, with identical displays numbered by where they
// are attached rather than by the order in which they happen to be listed.
std::vector<OnlineDisplay> onlineDisplays(const DisplayList& displays);

// The link of each external display that could be paired with one. Without includeHDMIBridge, links on
// the HDMI-port bridge route are not considered at all.
std::unordered_map<DisplayIdentity, AVServiceTransport> transports(
    const DisplayList& displays, const AVServiceDirectory& links, bool includeHDMIBridge);

// Where the display is attached; nothing when the platform does not say.
std::optional<QString> displayLocation(const DisplayList& displays, std::uint32_t displayID);

// The text by which identical displays are ordered: the location, then the unit and the display number
// as fixed-width decimals, so that no two displays tie.
QString orderKey(const QString& location, std::uint32_t unit, std::uint32_t displayID);

// Gives each display that has identical twins (equal numbers and built-in flag) its position among them
// by ascending order key; the list keeps its order and a display without twins keeps ordinal 0.
std::vector<OnlineDisplay> disambiguate(
    std::vector<OnlineDisplay> displays, const std::function<QString(std::uint32_t displayID)>& order);

} // namespace DisplayRegistry

} // namespace Lumivane
