/*
 * Gives each online display an identity and finds the monitor link that belongs to it. A snapshot
 * of the platform's list is turned into identities, and disambiguate() then numbers identical
 * displays by where they are attached. transports() matches the EDID of each link with those
 * identities and falls back on connector names when several displays share the same numbers.
 * Nothing is kept between calls apart from the compiled connector pattern, so each call reads the
 * list again.
 */
#include "DisplayRegistry.h"

#include "EDID.h"
#include "Platform/DisplayList.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <tuple>

namespace Lumivane::DisplayRegistry {

namespace {

// Vendor, model and serial: what a link's EDID and a display must share to be paired.
using EDIDKey = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>;

EDIDKey edidKey(const DisplayIdentity& identity)
{
    return { identity.vendor, identity.model, identity.serial };
}

std::optional<EDIDKey> edidKey(const QByteArray& bytes)
{
    const std::optional<EDID> edid = EDID::parse(bytes);
    if (!edid)
        return std::nullopt;
    return EDIDKey { edid->vendor, edid->model, edid->serial };
}

DisplayIdentity identityOf(const ListedDisplay& listed)
{
    DisplayIdentity identity;
    identity.isBuiltIn = listed.isBuiltIn;
    const std::optional<EDID> edid = EDID::parse(listed.edid);
    // The numbers are taken as a set from one source: reported ones win over the EDID, and with
    // neither they stay 0. The name comes from the EDID in both cases.
    if (listed.reportedNumbers) {
        identity.vendor = listed.reportedNumbers->vendor;
        identity.model = listed.reportedNumbers->model;
        identity.serial = listed.reportedNumbers->serial;
    } else if (edid) {
        identity.vendor = edid->vendor;
        identity.model = edid->model;
        identity.serial = edid->serial;
    }
    if (edid && edid->productName)
        identity.name = *edid->productName;
    else
        identity.name
            = listed.isBuiltIn ? QStringLiteral("Built-in Display") : QStringLiteral("External Display");
    return identity;
}

// One reading of the platform's list: the displays with their identities, and where each is attached.
struct Snapshot
{
    std::vector<OnlineDisplay> displays;
    QHash<std::uint32_t, QString> locations;
};

// Order keys and locations are collected while the list is walked, because disambiguate() sees
// only display numbers and has to look up the rest.
Snapshot snapshot(const DisplayList& list)
{
    const std::vector<ListedDisplay> listed = list.onlineDisplays();
    Snapshot result;
    QHash<std::uint32_t, QString> orderKeys;
    result.displays.reserve(listed.size());
    for (const ListedDisplay& entry : listed) {
        result.displays.push_back({ entry.number, identityOf(entry) });
        // A number listed twice keeps the place of its first listing.
        if (!orderKeys.contains(entry.number)) {
            orderKeys.insert(entry.number, orderKey(entry.location, entry.unit, entry.number));
            if (!entry.location.isEmpty())
                result.locations.insert(entry.number, entry.location);
        }
    }
    // Numbering comes last, since twins can be told apart only once the whole list has its
    // identities.
    result.displays = disambiguate(
        std::move(result.displays), [&](std::uint32_t displayID) { return orderKeys.value(displayID); });
    return result;
}

const QRegularExpression& connectorExpression()
{
    static const QRegularExpression expression(DisplayList::connectorPattern());
    return expression;
}

std::optional<QString> connectorIn(const QString& text)
{
    const QRegularExpressionMatch match = connectorExpression().match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(0);
}

// Among identical displays, the one attached where the link's path says.
const OnlineDisplay* byConnector(const QString& linkID, const std::vector<const OnlineDisplay*>& matching,
    const QHash<std::uint32_t, QString>& locations)
{
    // A link path without a connector name cannot choose between twins, so the link stays unpaired
    // rather than going to an arbitrary one.
    const std::optional<QString> connector = connectorIn(linkID);
    if (!connector)
        return nullptr;
    for (const OnlineDisplay* display : matching) {
        const auto location = locations.constFind(display->displayID);
        if (location == locations.cend())
            continue;
        if (connectorIn(*location) == connector)
            return display;
    }
    return nullptr;
}

// A link and a display that both tell their connector belong together only when it is the same one:
// the link of a connected monitor the desktop switched off must not take the place of the online twin's.
bool sameConnectorIfKnown(
    const QString& linkID, const OnlineDisplay& display, const QHash<std::uint32_t, QString>& locations)
{
    const std::optional<QString> linkConnector = connectorIn(linkID);
    const auto location = locations.constFind(display.displayID);
    // Missing knowledge on either side counts as agreement; only two known and different
    // connectors refuse the pair.
    if (!linkConnector || location == locations.cend())
        return true;
    const std::optional<QString> displayConnector = connectorIn(*location);
    return !displayConnector || displayConnector == linkConnector;
}

} // namespace

QString orderKey(const QString& location, std::uint32_t unit, std::uint32_t displayID)
{
    // Zero padding makes text order follow number order: unit 2 becomes "00000002" and sorts
    // before "00000010", whereas plain "10" would sort before "2". The display number settles ties
    // in location and unit.
    return location + QString::asprintf("|%08u|%010u", unsigned(unit), unsigned(displayID));
}

std::vector<OnlineDisplay> disambiguate(
    std::vector<OnlineDisplay> displays, const std::function<QString(std::uint32_t displayID)>& order)
{
    using Group = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, bool>;
    // Groups hold indexes, so the ordinals are written back in place and the list keeps its order.
    // The name is not part of the group: displays with equal numbers but different names still
    // count as identical.
    std::map<Group, std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < displays.size(); ++i) {
        const DisplayIdentity& identity = displays[i].identity;
        groups[{ identity.vendor, identity.model, identity.serial, identity.isBuiltIn }].push_back(i);
    }
    for (auto& [group, members] : groups) {
        // A display without a twin keeps the ordinal it came with, which is 0 for one from
        // snapshot().
        if (members.size() < 2)
            continue;
        std::vector<std::pair<QString, std::size_t>> keyed;
        keyed.reserve(members.size());
        for (const std::size_t index : members)
            keyed.emplace_back(order(displays[index].displayID), index);
        // Plain comparison of UTF-16 code units: no locale, no numeric collation.
        std::stable_sort(keyed.begin(), keyed.end(),
            [](const auto& a, const auto& b) { return QString::compare(a.first, b.first) < 0; });
        // Positions start at 0, so three twins get ordinals 0, 1 and 2, and their keys end in
        // nothing, "#2" and "#3". The ordinals follow the attachment order, not the order of the
        // list.
        for (std::size_t position = 0; position < keyed.size(); ++position)
            displays[keyed[position].second].identity.ordinal = int(position);
    }
    return displays;
}

std::vector<OnlineDisplay> onlineDisplays(const DisplayList& displays)
{
    return snapshot(displays).displays;
}

std::optional<QString> displayLocation(const DisplayList& displays, std::uint32_t displayID)
{
    // The first listing of the number decides, even when its location is empty, as in snapshot().
    for (const ListedDisplay& entry : displays.onlineDisplays()) {
        if (entry.number == displayID)
            return entry.location.isEmpty() ? std::nullopt : std::optional(entry.location);
    }
    return std::nullopt;
}

std::unordered_map<DisplayIdentity, AVServiceTransport> transports(
    const DisplayList& displays, const AVServiceDirectory& links, bool includeHDMIBridge)
{
    // Links whose EDID does not parse are left out here; they can then be paired only by the last
    // step below.
    QHash<QString, EDIDKey> edidByLink;
    for (const LinkEDID& entry : displays.linkEDIDs()) {
        if (const std::optional<EDIDKey> key = edidKey(entry.edid))
            edidByLink.insert(entry.registryPath, *key);
    }

    // The pointers in externals and matching point into this snapshot, so it has to outlive the
    // pairing and its list must not change meanwhile.
    const Snapshot online = snapshot(displays);
    std::vector<const OnlineDisplay*> externals;
    for (const OnlineDisplay& display : online.displays) {
        if (!display.identity.isBuiltIn)
            externals.push_back(&display);
    }

    std::vector<AVServiceTransport> candidates = AVServiceTransport::all(links);
    // Filtering before the pairing also affects the last step: one bridge link and one other link
    // leave a single candidate when bridges are excluded.
    if (!includeHDMIBridge) {
        std::erase_if(candidates,
            [](const AVServiceTransport& candidate) { return candidate.route() == DDCRoute::hdmiBridge; });
    }

    std::unordered_map<DisplayIdentity, AVServiceTransport> paired;
    for (const AVServiceTransport& candidate : candidates) {
        const auto key = edidByLink.constFind(candidate.id());
        if (key == edidByLink.cend())
            continue;
        std::vector<const OnlineDisplay*> matching;
        for (const OnlineDisplay* display : externals) {
            if (edidKey(display->identity) == *key)
                matching.push_back(display);
        }
        // A single match needs no connector to be chosen, but it still has to pass the check
        // below. With twins on connectors A and B and only A online, the link of B matches A's
        // display by EDID and is refused there because the connectors differ.
        const OnlineDisplay* display = matching.size() == 1
            ? matching.front()
            : byConnector(candidate.id(), matching, online.locations);
        // The key includes the ordinal, so twins get separate entries. If two links lead to the
        // same display, the later candidate replaces the earlier one.
        if (display && sameConnectorIfKnown(candidate.id(), *display, online.locations))
            paired.insert_or_assign(display->identity, candidate);
    }

    // One display and one link that told nothing about each other still belong together.
    if (paired.empty() && externals.size() == 1 && candidates.size() == 1
        && sameConnectorIfKnown(candidates.front().id(), *externals.front(), online.locations))
        paired.insert_or_assign(externals.front()->identity, candidates.front());
    // Displays for which no link was found are absent from the map.
    return paired;
}

} // namespace Lumivane::DisplayRegistry
