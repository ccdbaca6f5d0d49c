/*
 * Runs the registry against simulated platform parts: a display list that holds displays and the
 * EDIDs of links, and a directory of links to monitors. The first tests follow a listed display to
 * its identity, with its numbers, its name and the ordinal that separates twins. The later ones go
 * on to pair those identities with links by EDID, by connector or, as a last chance, because one
 * display faces one link. Cases are tables of literal keys and connectors, turned to text before
 * comparison so that a failure shows both sides whole.
 */
#include "DisplayEngine/DisplayRegistry.h"

#include "Platform/Simulated/SimulatedAVServiceDirectory.h"
#include "Platform/Simulated/SimulatedDisplayList.h"
#include "Platform/Simulated/SimulatedEDID.h"
#include "Platform/Simulated/SimulatedMonitor.h"
#include "Platform/Simulated/VirtualClock.h"

#include <QMap>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Lumivane;

namespace {

// Shared prefix of the locations and link paths. The pairing test cuts it off again by its length,
// so paths have to be built from this same string.
const QString drm = QStringLiteral("/sys/class/drm/");

// Without a connector the location is a null string, not the bare prefix, which would count as a
// location. The last member stays empty, so vendor, model and serial have to come from the EDID.
ListedDisplay external(
    std::uint32_t number, const QByteArray& edid, const QString& connector = {}, std::uint32_t unit = 0)
{
    return { number, unit, false, connector.isEmpty() ? QString() : drm + connector, edid, std::nullopt };
}

ListedDisplay builtIn(std::uint32_t number, const QByteArray& edid)
{
    return { number, 0, true, drm + QStringLiteral("card0-eDP-1"), edid, std::nullopt };
}

// The opposite of the helpers above: the system supplies the numbers, and there is neither a
// location nor an EDID.
ListedDisplay reported(std::uint32_t number, DisplayNumbers numbers)
{
    return { number, 0, false, {}, {}, numbers };
}

// Readable failures.
template<typename Key>
std::string describe(const QMap<Key, QString>& map)
{
    std::string text;
    // QMap iterates in key order, so equal maps give equal text whatever order they were filled
    // in.
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // The choice has to be made at compile time, because std::to_string doesn't accept a
        // QString and an integer has no toStdString.
        if constexpr (std::is_integral_v<Key>)
            text += std::to_string(it.key());
        else
            text += it.key().toStdString();
        // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about a literal plus a string.
        text += ' ';
        text += it.value().toStdString();
        text += "; ";
    }
    return text;
}

// The map drops the order of the displays, which is why idsInOrder checks that separately.
QMap<std::uint32_t, QString> keysByID(const std::vector<OnlineDisplay>& displays)
{
    QMap<std::uint32_t, QString> keys;
    for (const OnlineDisplay& display : displays)
        keys.insert(display.displayID, display.identity.key());
    return keys;
}

std::vector<std::uint32_t> idsInOrder(const std::vector<OnlineDisplay>& displays)
{
    std::vector<std::uint32_t> ids;
    for (const OnlineDisplay& display : displays)
        ids.push_back(display.displayID);
    return ids;
}

// Twins share vendor, model, serial and the built-in flag, and are numbered by where they are
// attached. In the first case 41 is on DP-2 and 42 on DP-1, so 42 gets the plain key and 41 gets
// #2, although 41 is listed first. Without locations the units decide: 200 on unit 1 leads, then
// 100 and 300 on unit 2 by number.
TEST(DisplayRegistryTest, KeysAndOrdinals)
{
    const QByteArray twin = SimulatedEDID::make(0x10AC, 0xD0C4, 0, QStringLiteral("DELL P2419H"));
    const QByteArray other = SimulatedEDID::make(0x1E6D, 0x5B77, 7, QStringLiteral("LG HDR 4K"));
    struct Case
    {
        const char* name;
        std::vector<ListedDisplay> listed;
        QMap<std::uint32_t, QString> keys;
    };
    const std::vector<Case> cases = {
        { "two twins, numbered by connector",
            { external(41, twin, QStringLiteral("card0-DP-2")),
                external(40, other, QStringLiteral("card0-DP-3")),
                external(42, twin, QStringLiteral("card0-DP-1")) },
            { { 41, QStringLiteral("10AC-D0C4-00000000#2") }, { 40, QStringLiteral("1E6D-5B77-00000007") },
                { 42, QStringLiteral("10AC-D0C4-00000000") } } },
        { "three twins",
            { external(7, twin, QStringLiteral("card1-HDMI-A-1")),
                external(8, twin, QStringLiteral("card0-DP-1")),
                external(9, twin, QStringLiteral("card0-DP-2")) },
            { { 8, QStringLiteral("10AC-D0C4-00000000") }, { 9, QStringLiteral("10AC-D0C4-00000000#2") },
                { 7, QStringLiteral("10AC-D0C4-00000000#3") } } },
        { "without locations the lower unit, then the lower number comes first",
            { external(300, twin, {}, 2), external(200, twin, {}, 1), external(100, twin, {}, 2) },
            { { 200, QStringLiteral("10AC-D0C4-00000000") }, { 100, QStringLiteral("10AC-D0C4-00000000#2") },
                { 300, QStringLiteral("10AC-D0C4-00000000#3") } } },
        { "a path sorts before no location, as '/' does before '|'",
            { external(2, twin), external(1, twin, QStringLiteral("card0-DP-1")) },
            { { 1, QStringLiteral("10AC-D0C4-00000000") }, { 2, QStringLiteral("10AC-D0C4-00000000#2") } } },
        { "a built-in panel and an external monitor with the same numbers are no twins",
            { builtIn(1, twin), external(2, twin, QStringLiteral("card0-DP-1")) },
            { { 1, QStringLiteral("10AC-D0C4-00000000") }, { 2, QStringLiteral("10AC-D0C4-00000000") } } },
        { "the same numbers with another name are still twins",
            { external(1, SimulatedEDID::make(0x10AC, 0xD0C4, 0, QStringLiteral("Left")),
                  QStringLiteral("card0-DP-2")),
                external(2, SimulatedEDID::make(0x10AC, 0xD0C4, 0, QStringLiteral("Right")),
                    QStringLiteral("card0-DP-1")) },
            { { 2, QStringLiteral("10AC-D0C4-00000000") }, { 1, QStringLiteral("10AC-D0C4-00000000#2") } } },
        { "wide and Apple numbers",
            { reported(5, { 0x12345, 0x1, 0x0 }), reported(6, { 0x0610, 0x1, 0x0 }),
                reported(7, { 0x0610, 0x10000, 0xABCDEF012 & 0xFFFFFFFF }) },
            { { 5, QStringLiteral("12345-0001-00000000") }, { 6, QStringLiteral("0610-0001-00000000") },
                { 7, QStringLiteral("0610-10000-BCDEF012") } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both directions must give the same keys. Numbering by list position would pass one of
        // them and fail the other.
        for (const bool reversed : { false, true }) {
            SCOPED_TRACE(reversed ? "listed in reverse" : "listed as given");
            // A copy, because the case is const and std::reverse works in place.
            std::vector<ListedDisplay> listed = c.listed;
            if (reversed)
                std::reverse(listed.begin(), listed.end());
            SimulatedDisplayList list;
            for (const ListedDisplay& display : listed)
                list.addDisplay(display);

            const std::vector<OnlineDisplay> online = DisplayRegistry::onlineDisplays(list);
            // Both sides go through describe, so the order in which a case writes its keys doesn't
            // matter.
            EXPECT_EQ(describe(keysByID(online)), describe(c.keys));
            std::vector<std::uint32_t> listedIDs;
            for (const ListedDisplay& display : listed)
                listedIDs.push_back(display.number);
            // Sorting is for handing out ordinals alone; the result must come back as listed,
            // reversed or not.
            EXPECT_EQ(idsInOrder(online), listedIDs) << "the list keeps the platform's order";
        }
    }
}

TEST(DisplayRegistryTest, OrderKeysCompareAsPlainText)
{
    // The zero padding makes text order agree with number order: unpadded, "10" would sort before
    // "2". The widths are minimums, so the largest unit below shows ten digits instead of eight.
    EXPECT_EQ(
        DisplayRegistry::orderKey(QStringLiteral("/x"), 1, 2), QStringLiteral("/x|00000001|0000000002"));
    EXPECT_EQ(
        DisplayRegistry::orderKey({}, 0xFFFFFFFF, 0xFFFFFFFF), QStringLiteral("|4294967295|4294967295"));

    // "Z" sorts before "a": code units, not a locale's collation.
    const std::vector<OnlineDisplay> twins = { { 1, { 1, 2, 3, QStringLiteral("x"), false, 0 } },
        { 2, { 1, 2, 3, QStringLiteral("x"), false, 0 } } };
    // The callback supplies the sort key for each display ID. 'Z' is 0x5A and 'a' is 0x61, so
    // display 2 comes first and gets ordinal 0, while both displays keep their places in the
    // vector.
    const auto numbered = DisplayRegistry::disambiguate(
        twins, [](std::uint32_t id) { return id == 1 ? QStringLiteral("a|") : QStringLiteral("Z|"); });
    EXPECT_EQ(numbered[0].identity.ordinal, 1);
    EXPECT_EQ(numbered[1].identity.ordinal, 0);
}

TEST(DisplayRegistryTest, NamesAndNumbersFromTheEDID)
{
    QByteArray damaged = SimulatedEDID::make(0x10AC, 0xD0C4, 9, QStringLiteral("DELL P2419H"));
    // Flipping one bit shifts the byte sum by 64, so the block no longer adds up to 0 modulo 256
    // as an EDID checksum demands. The length stays right, unlike in the cut copy below.
    damaged[20] = char(damaged[20] ^ 0x40);
    // Carries two contradicting sets of numbers, to show which one is used while the name still
    // comes from the EDID.
    ListedDisplay streamedWithEDID = reported(6, { 0x20000, 0x30000, 4 });
    streamedWithEDID.edid = SimulatedEDID::make(0x10AC, 0xD0C4, 9, QStringLiteral("Mirror"));

    SimulatedDisplayList list;
    list.addDisplay(external(1, SimulatedEDID::make(0x10AC, 0xD0C4, 9, QStringLiteral("DELL P2419H"))));
    // No name is given for this EDID or the next, which brings out the two fallback names, one for
    // external and one for built-in displays.
    list.addDisplay(external(2, SimulatedEDID::make(0x04, 0x0409, 0)));
    list.addDisplay(builtIn(3, SimulatedEDID::make(0x09E5, 0x0771, 0)));
    // An EDID block has 128 bytes, so 100 of them are not a complete one.
    list.addDisplay(external(4, damaged.left(100)));
    list.addDisplay(external(5, damaged));
    list.addDisplay(streamedWithEDID);

    const std::vector<OnlineDisplay> online = DisplayRegistry::onlineDisplays(list);
    // Stops the test on a wrong count, since the checks below index up to 5.
    ASSERT_EQ(online.size(), 6u);
    EXPECT_EQ(
        online[0].identity, (DisplayIdentity { 0x10AC, 0xD0C4, 9, QStringLiteral("DELL P2419H"), false, 0 }));
    EXPECT_EQ(online[1].identity,
        (DisplayIdentity { 0x04, 0x0409, 0, QStringLiteral("External Display"), false, 0 }));
    EXPECT_EQ(online[2].identity,
        (DisplayIdentity { 0x09E5, 0x0771, 0, QStringLiteral("Built-in Display"), true, 0 }));
    // A cut or damaged EDID tells nothing: the two are twins without numbers.
    EXPECT_EQ(
        online[3].identity, (DisplayIdentity { 0, 0, 0, QStringLiteral("External Display"), false, 0 }));
    // Displays 4 and 5 have no location and share unit 0, so the lower number goes first and 5
    // gets ordinal 1.
    EXPECT_EQ(
        online[4].identity, (DisplayIdentity { 0, 0, 0, QStringLiteral("External Display"), false, 1 }));
    // Numbers the system reports win over the EDID's.
    EXPECT_EQ(
        online[5].identity, (DisplayIdentity { 0x20000, 0x30000, 4, QStringLiteral("Mirror"), false, 0 }));
    EXPECT_TRUE(online[5].identity.isStreamed());

    EXPECT_TRUE(DisplayRegistry::onlineDisplays(SimulatedDisplayList()).empty());
}

TEST(DisplayRegistryTest, DisplayLocation)
{
    SimulatedDisplayList list;
    list.addDisplay(external(1, {}, QStringLiteral("card0-DP-1")));
    list.addDisplay(external(2, {}));
    EXPECT_EQ(DisplayRegistry::displayLocation(list, 1), drm + QStringLiteral("card0-DP-1"));
    EXPECT_EQ(DisplayRegistry::displayLocation(list, 2), std::nullopt);
    // Display 3 isn't in the list at all. The answer is the same as for display 2, which is listed
    // without a location, so a caller can't tell the two apart.
    EXPECT_EQ(DisplayRegistry::displayLocation(list, 3), std::nullopt);
}

// One link of a pairing case. The defaults describe the usual link, with no bridge and with an
// EDID entry in the list, so a case spells out the flags only where it departs from that.
struct Link
{
    QString connector;
    QByteArray edid;
    bool bridge = false;
    bool hasEDIDEntry = true;
};

// An EDID that matches one display settles the pair, and among twins the connector decides. The
// last chance needs exactly one external display and one usable link in total, not merely one of
// each left over: in the case with lg and acer, the twin link on DP-1 stays unpaired although acer
// sits on that connector. It also yields when the display is known to be on another connector,
// while a display without a location accepts the link.
TEST(DisplayRegistryTest, PairsLinksWithDisplays)
{
    const QByteArray twin = SimulatedEDID::make(0x10AC, 0xD0C4, 0, QStringLiteral("DELL P2419H"));
    const QByteArray lg = SimulatedEDID::make(0x1E6D, 0x5B77, 7, QStringLiteral("LG HDR 4K"));
    const QByteArray acer = SimulatedEDID::make(0x0472, 0x0409, 1);
    const QString first = QStringLiteral("10AC-D0C4-00000000");
    const QString second = QStringLiteral("10AC-D0C4-00000000#2");
    const QString lgKey = QStringLiteral("1E6D-5B77-00000007");
    const QString acerKey = QStringLiteral("0472-0409-00000001");
    const QString dp1 = QStringLiteral("card0-DP-1");
    const QString dp2 = QStringLiteral("card0-DP-2");
    const QString hdmi = QStringLiteral("card0-HDMI-A-1");

    struct Case
    {
        const char* name;
        std::vector<ListedDisplay> displays;
        std::vector<Link> links;
        // When false, bridge links are dropped before the last chance counts the links. So one
        // bridge and one plain link still leave one link for a lone display.
        bool includeBridge;
        // Display key -> connector of the link.
        QMap<QString, QString> expected;
    };
    const std::vector<Case> cases = {
        { "each display by its EDID", { external(1, lg, hdmi), external(2, acer, dp1) },
            { { dp1, acer }, { hdmi, lg } }, true, { { lgKey, hdmi }, { acerKey, dp1 } } },
        { "twins on two connectors, each by its connector",
            { external(1, twin, dp2), external(2, twin, dp1) }, { { dp1, twin }, { dp2, twin } }, true,
            { { first, dp1 }, { second, dp2 } } },
        { "twins listed the other way round", { external(2, twin, dp1), external(1, twin, dp2) },
            { { dp2, twin }, { dp1, twin } }, true, { { first, dp1 }, { second, dp2 } } },
        { "twins without locations stay unpaired", { external(1, twin), external(2, twin) },
            { { dp1, twin }, { dp2, twin } }, true, {} },
        { "one and one without EDIDs: the last chance", { external(1, {}, dp1) },
            { { dp1, {}, false, false } }, true, { { QStringLiteral("0000-0000-00000000"), dp1 } } },
        { "one and one whose EDIDs differ: the last chance", { external(1, lg) }, { { dp1, acer } }, true,
            { { lgKey, dp1 } } },
        { "the last chance never pairs a link on another connector", { external(1, lg, hdmi) },
            { { dp1, acer } }, false, {} },
        { "twins, one switched off: its link never takes the online one's place", { external(1, twin, dp1) },
            { { dp1, twin }, { dp2, twin } }, true, { { first, dp1 } } },
        { "twins, one switched off, links listed the other way round", { external(1, twin, dp2) },
            { { dp1, twin }, { dp2, twin } }, true, { { first, dp2 } } },
        { "two and two without EDIDs: none", { external(1, {}, dp1), external(2, lg, dp2) },
            { { dp1, {}, false, false }, { dp2, {}, false, false } }, true, {} },
        { "a link whose EDID matches no display stays unpaired, whatever its connector",
            { external(1, lg, hdmi), external(2, acer, dp1) }, { { hdmi, lg }, { dp1, twin } }, true,
            { { lgKey, hdmi } } },
        { "a built-in panel is never paired", { builtIn(1, lg), external(2, acer, dp1) },
            { { dp1, {}, false, false } }, true, { { acerKey, dp1 } } },
        { "a later link with the same display replaces the earlier", { external(1, lg, hdmi) },
            { { dp1, lg }, { hdmi, lg } }, true, { { lgKey, hdmi } } },
        { "bridge links taken when asked for", { external(1, lg, hdmi) }, { { hdmi, lg, true } }, true,
            { { lgKey, hdmi } } },
        { "bridge links left out, even from the last chance", { external(1, lg, hdmi) },
            { { hdmi, {}, true, false } }, false, {} },
        { "without the bridge the other link takes the last chance", { external(1, lg) },
            { { hdmi, {}, true, false }, { dp1, {}, false, false } }, false, { { lgKey, dp1 } } },
        { "no displays", {}, { { dp1, lg } }, true, {} },
    };

    // A single clock serves the simulated monitors of all the cases.
    VirtualClock clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedDisplayList list;
        for (const ListedDisplay& display : c.displays)
            list.addDisplay(display);
        // The list and the directory are built anew for each case, so no display or link carries
        // over into the next.
        SimulatedAVServiceDirectory links;
        for (const Link& link : c.links) {
            const QString path = drm + link.connector;
            // The path identifies the link and is expected back from transport.id(). A bridge is
            // marked by the name in the last member, and a plain link has none there.
            links.addService({ path, std::make_shared<SimulatedMonitor>(clock, path),
                link.bridge ? std::optional(QStringLiteral("AppleDCPMCDP29XX")) : std::nullopt });
            // Skipping the call leaves the list with no EDID for this path, which is how the last
            // chance cases get a link that can't be matched by content.
            if (link.hasEDIDEntry)
                list.setLinkEDID(path, link.edid);
        }

        // Filled under the identity's key, where twins differ by their suffix and so don't
        // overwrite each other.
        QMap<QString, QString> paired;
        for (const auto& [identity, transport] : DisplayRegistry::transports(list, links, c.includeBridge)) {
            // Checked on every pair, because the key doesn't show whether a display is built in.
            EXPECT_FALSE(identity.isBuiltIn);
            // Cutting off the shared prefix leaves the connector name, such as card0-DP-1, which
            // is what the table holds.
            paired.insert(identity.key(), transport.id().mid(drm.size()));
        }
        EXPECT_EQ(describe(paired), describe(c.expected));
    }
}

// One display and one link on the same connector, neither with an EDID, would pair by the last
// chance in the test above. The empty result is therefore owed to the directory being unavailable.
TEST(DisplayRegistryTest, AnUnreachableDirectoryPairsNothing)
{
    VirtualClock clock;
    SimulatedDisplayList list;
    list.addDisplay(external(1, {}, QStringLiteral("card0-DP-1")));
    SimulatedAVServiceDirectory links;
    links.addService(
        { drm + QStringLiteral("card0-DP-1"), std::make_shared<SimulatedMonitor>(clock), std::nullopt });
    // Switched off after the link was added, so the directory isn't simply empty.
    links.setAvailable(false);
    EXPECT_TRUE(DisplayRegistry::transports(list, links, true).empty());
}

} // namespace
