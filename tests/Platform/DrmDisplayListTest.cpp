/*
 * Checks how DRM connectors in a sysfs tree become displays with numbers, EDIDs and power states.
 * The fixture lays out a temporary tree, a test adds its connectors to it, and then a
 * DrmDisplayList is built on the tree's root, or drmDisplayID and randrDisplayIDs are called with
 * paths into it. The three are compared with one another, because a connector has to get the same
 * number whichever way it is reached. Tests that index the list add their connectors in the byte
 * order of the names, and the expected positions rely on that. The last tests cover the card's
 * device node, which is asked when sysfs shows no connector id.
 */
#include "Platform/Linux/DrmDisplayList.h"

#include "Platform/Linux/DrmAVServiceDirectory.h"
#include "Platform/Linux/DrmConnectorID.h"
#include "Platform/Linux/DrmDisplayID.h"
#include "Platform/Simulated/SimulatedEDID.h"
#include "Platform/Simulated/VirtualClock.h"
#include "SysfsTree.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace Lumivane;
using Lumivane::Testing::SysfsTree;

namespace {

// Relative to the tree's root. It ends in a slash because card and connector names are appended
// straight to it.
const QString device = QStringLiteral("sys/devices/pci0000:00/0000:00:02.0/drm/");

// A /sys tree as the kernel lays it out: connectors under their card's device, linked from class/drm.
class DrmDisplayListTest : public testing::Test
{
protected:
    // What add() writes for one connector. A field left at nullopt makes no file at all, which is
    // different from an empty value: an empty QByteArray as edid makes an empty file.
    struct Connector
    {
        const char* name;
        const char* status;
        const char* enabled;
        // Text and not a number, so that a test can store a value that does not parse, such as
        // "not a number".
        std::optional<QByteArray> connectorID;
        std::optional<QByteArray> edid;
        std::optional<QByteArray> dpms;
    };

    // Makes card0 with no connectors. Folders of other cards come into being when add() makes a
    // connector below them.
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a tree
        // that could not be created.
        ASSERT_TRUE(tree.isValid());
        tree.mkdir(device + QStringLiteral("card0"));
        tree.link(QStringLiteral("sys/class/drm/card0"), device + QStringLiteral("card0"));
        // The render node and the version file stand beside the connectors in class/drm. The exact
        // list sizes asserted below hold only if both are passed over.
        tree.mkdir(device + QStringLiteral("renderD128"));
        tree.link(QStringLiteral("sys/class/drm/renderD128"), device + QStringLiteral("renderD128"));
        tree.write(QStringLiteral("sys/class/drm/version"), "drm 1.1.0 20060810\n");
    }

    // Takes the text before the first dash as the card: "card0-HDMI-A-1" gives
    // "card0/card0-HDMI-A-1" below the device. Tests use this form, relative to the root, to
    // change a connector's files after add().
    QString folder(const char* name) const
    {
        const QString connector = QString::fromLatin1(name);
        return device + connector.section(QLatin1Char('-'), 0, 0) + QLatin1Char('/') + connector;
    }

    void add(const Connector& c)
    {
        const QString at = folder(c.name);
        tree.mkdir(at);
        tree.link(QStringLiteral("sys/class/drm/") + QLatin1String(c.name), at);
        // Text attributes end in a newline, as in sysfs, so a reader has to trim before it
        // compares or parses.
        tree.write(at + QStringLiteral("/status"), QByteArray(c.status) + '\n');
        tree.write(at + QStringLiteral("/enabled"), QByteArray(c.enabled) + '\n');
        if (c.connectorID)
            tree.write(at + QStringLiteral("/connector_id"), *c.connectorID + '\n');
        // The EDID is binary and gets no newline: one byte more and the comparison with the block
        // a test wrote would fail.
        if (c.edid)
            tree.write(at + QStringLiteral("/edid"), *c.edid);
        if (c.dpms)
            tree.write(at + QStringLiteral("/dpms"), *c.dpms + '\n');
    }

    // The absolute path through the class link, not resolved to the device folder. Locations and
    // registry paths are expected in exactly this form.
    QString path(const char* name) const
    {
        return tree.path(QStringLiteral("sys/class/drm/")) + QLatin1String(name);
    }

    SysfsTree tree;
};

// Three of the five connectors are both connected and enabled. DP-2 fails on "enabled" and
// HDMI-A-1 on both, so the list has DP-1, eDP-1 and card1's DP-3.
TEST_F(DrmDisplayListTest, ListsConnectedEnabledConnectors)
{
    // Filler rather than real EDID blocks: the list is expected to hand over the bytes as read.
    // The letters and lengths differ so that a mix-up of connectors shows.
    const QByteArray dell = QByteArray(128, 'D');
    const QByteArray panel = QByteArray(256, 'P');
    add({ "card0-DP-1", "connected", "enabled", "95", dell, "On" });
    add({ "card0-DP-2", "connected", "disabled", "96", QByteArray(128, 'x'), "Off" });
    add({ "card0-HDMI-A-1", "disconnected", "disabled", "97", QByteArray(), "Off" });
    add({ "card0-eDP-1", "connected", "enabled", "80", panel, "Off" });
    add({ "card1-DP-3", "connected", "enabled", std::nullopt, std::nullopt, std::nullopt });

    const DrmDisplayList list(tree.root());
    const std::vector<ListedDisplay> online = list.onlineDisplays();
    // Fatal, because the lines below index the vector.
    ASSERT_EQ(online.size(), 3u);
    EXPECT_EQ(online[0].number, 95u);
    EXPECT_EQ(online[0].unit, 0u);
    EXPECT_FALSE(online[0].isBuiltIn);
    EXPECT_EQ(online[0].location, path("card0-DP-1"));
    EXPECT_EQ(online[0].edid, dell);
    EXPECT_EQ(online[0].reportedNumbers, std::nullopt);

    EXPECT_EQ(online[1].number, 80u);
    // Of the three listed displays, the eDP connector is the one expected to be built in.
    EXPECT_TRUE(online[1].isBuiltIn);
    EXPECT_EQ(online[1].edid, panel);

    // No connector id and no DRM device in the tree: the pinned hash of the connector's name.
    EXPECT_EQ(online[2].number, 757143261u);
    // The unit follows the card in the connector's name: 0 for card0, 1 for card1.
    EXPECT_EQ(online[2].unit, 1u);
    EXPECT_TRUE(online[2].edid.isEmpty());

    // The links' EDIDs: connected external connectors, enabled or not.
    std::vector<QString> linkPaths;
    for (const LinkEDID& entry : list.linkEDIDs())
        linkPaths.push_back(entry.registryPath);
    // The eDP panel is left out although it is connected and has an EDID. card1-DP-3 keeps its
    // entry although it has no edid file.
    EXPECT_EQ(linkPaths, (std::vector { path("card0-DP-1"), path("card0-DP-2"), path("card1-DP-3") }));
    EXPECT_EQ(list.linkEDIDs()[1].edid, QByteArray(128, 'x'));

    EXPECT_FALSE(list.isAsleep(95));
    // eDP-1 is enabled with dpms "Off": it stays in the list and is asleep, so being online does
    // not mean being awake.
    EXPECT_TRUE(list.isAsleep(80));
    EXPECT_FALSE(list.isAsleep(757143261u)) << "no dpms attribute tells nothing";
    EXPECT_FALSE(list.isAsleep(97)) << "a disconnected connector is no display";
    // A number that belongs to no connector is answered with false, not with an error.
    EXPECT_FALSE(list.isAsleep(12345));
}

// One list object lives through five rewrites of the dpms file. Its answer changes with them, so
// the power state has to be read at each call and not kept from construction.
TEST_F(DrmDisplayListTest, PowerStates)
{
    add({ "card0-DP-1", "connected", "enabled", "1", std::nullopt, "On" });
    const DrmDisplayList list(tree.root());
    // Every named state but "On" counts as asleep. The last pair writes a bare newline, which
    // tells nothing and so counts as awake.
    for (const auto& [dpms, asleep] : { std::pair { "On", false }, { "Off", true }, { "Standby", true },
             { "Suspend", true }, { "", false } }) {
        SCOPED_TRACE(dpms);
        tree.write(folder("card0-DP-1") + QStringLiteral("/dpms"), QByteArray(dpms) + '\n');
        EXPECT_EQ(list.isAsleep(1), asleep);
    }
}

// A display and the link that controls it are matched by comparing strings, so both classes must
// spell the connector's path the same way. A resolved device path on one side would break the
// match.
TEST_F(DrmDisplayListTest, ItsLocationIsTheRegistryPathOfTheLinkOnTheSameConnector)
{
    add({ "card0-DP-1", "connected", "enabled", "95", QByteArray(128, 'D'), "On" });
    tree.mkdir(QStringLiteral("sys/class/i2c-dev"));
    // The i2c-7 child is the adapter through which the directory finds a link on this connector.
    tree.mkdir(folder("card0-DP-1") + QStringLiteral("/i2c-7"));

    VirtualClock clock;
    const DrmAVServiceDirectory links(clock, tree.root());
    const std::vector<AVServiceEntry> services = links.externalServices();
    ASSERT_EQ(services.size(), 1u);
    const DrmDisplayList list(tree.root());
    EXPECT_EQ(list.onlineDisplays().at(0).location, services.front().registryPath);
    EXPECT_EQ(list.linkEDIDs().at(0).registryPath, services.front().registryPath);
}

// Damage costs as little as possible. A bad edid or connector_id spoils that one field, while a
// missing "enabled", an unreadable "status" or a dangling link drops the connector. DP-1, DP-2,
// DP-3 and DP-6 remain, in that order, at indexes 0 to 3.
TEST_F(DrmDisplayListTest, DamagedTreesNarrowTheList)
{
    add({ "card0-DP-1", "connected", "enabled", "1", QByteArray(128, 'a'), "On" });
    // Added without an EDID, so that the file name is free for the pipe; DP-3 leaves it free for
    // the folder.
    add({ "card0-DP-2", "connected", "enabled", "2", std::nullopt, "On" });
    add({ "card0-DP-3", "connected", "enabled", "3", std::nullopt, "On" });
    add({ "card0-DP-4", "connected", "enabled", "4", std::nullopt, "On" });
    add({ "card0-DP-5", "connected", "enabled", "5", std::nullopt, "On" });
    add({ "card0-DP-6", "connected", "enabled", "not a number", std::nullopt, "On" });
    // An EDID far beyond any real one is read only as far as the largest there is.
    tree.write(folder("card0-DP-1") + QStringLiteral("/edid"), QByteArray(1 << 20, 'e'));
    // An EDID that is a pipe nobody writes must not block; one that is a folder reads as none.
    ASSERT_EQ(
        ::mkfifo(
            QFile::encodeName(tree.path(folder("card0-DP-2") + QStringLiteral("/edid"))).constData(), 0600),
        0);
    tree.mkdir(folder("card0-DP-3") + QStringLiteral("/edid"));
    // No "enabled", and a "status" that cannot be read.
    QFile::remove(tree.path(folder("card0-DP-4") + QStringLiteral("/enabled")));
    // The file has to go before a folder can take its name. Reading a folder fails for root too,
    // which removing read permission would not achieve.
    QFile::remove(tree.path(folder("card0-DP-5") + QStringLiteral("/status")));
    tree.mkdir(folder("card0-DP-5") + QStringLiteral("/status"));
    // A link whose device is gone.
    tree.link(QStringLiteral("sys/class/drm/card0-DP-7"), device + QStringLiteral("card0/card0-DP-7"));

    const DrmDisplayList list(tree.root());
    const std::vector<ListedDisplay> online = list.onlineDisplays();
    ASSERT_EQ(online.size(), 4u);
    // The file holds 1048576 bytes. The result is cut at the limit, not discarded.
    EXPECT_EQ(online[0].edid.size(), DrmDisplayList::maximumEDIDSize);
    EXPECT_TRUE(online[1].edid.isEmpty());
    EXPECT_TRUE(online[2].edid.isEmpty());
    // A connector id that is no number gives the name's hash.
    EXPECT_EQ(online[3].number, drmDisplayID(path("card0-DP-6")));
    // Qt's number conversions give 0 on failure, and that 0 must not come through as the display's
    // number.
    EXPECT_NE(online[3].number, 0u);

    // A root that does not exist gives an empty list.
    EXPECT_TRUE(DrmDisplayList(tree.path(QStringLiteral("nowhere"))).onlineDisplays().empty());
}

TEST_F(DrmDisplayListTest, ConnectorsOfTwoCardsNeverShareANumber)
{
    // Connector ids are per card: both cards have a connector 77.
    add({ "card1-DP-1", "connected", "enabled", "77", std::nullopt, std::nullopt });
    // A second connector on the first card shows that the whole card keeps bare ids, not just its
    // first connector.
    add({ "card1-HDMI-A-1", "connected", "enabled", "78", std::nullopt, std::nullopt });
    add({ "card2-DP-1", "connected", "enabled", "77", std::nullopt, std::nullopt });

    const std::vector<ListedDisplay> online = DrmDisplayList(tree.root()).onlineDisplays();
    ASSERT_EQ(online.size(), 3u);
    // The first card keeps its bare ids, as on a machine with one card.
    EXPECT_EQ(online[0].number, 77u);
    EXPECT_EQ(online[1].number, 78u);
    // 2 << 24 is 33554432, and with 77 that makes 33554509. The card0 folder made in SetUp has no
    // connectors and so does not count as the first card: card1 keeps the bare ids.
    EXPECT_EQ(online[2].number, 2u << 24 | 77u);
    // Given one path and no list, the function still has to arrive at the list's number.
    EXPECT_EQ(drmDisplayID(path("card2-DP-1")), online[2].number);
}

// The outputs of an X server numbered as the connectors behind them are.
TEST_F(DrmDisplayListTest, RandROutputsAreNumberedAsTheirConnectors)
{
    add({ "card0-DP-1", "connected", "enabled", "77", std::nullopt, std::nullopt });
    add({ "card0-HDMI-A-1", "connected", "enabled", "80", std::nullopt, std::nullopt });
    add({ "card0-DP-3", "connected", "enabled", std::nullopt, std::nullopt, std::nullopt });
    add({ "card1-DP-1", "connected", "enabled", "77", std::nullopt, std::nullopt });
    add({ "card1-eDP-1", "connected", "enabled", std::nullopt, std::nullopt, std::nullopt });
    // randrDisplayIDs takes the class/drm folder itself, unlike DrmDisplayList, which takes the
    // root above sys.
    const QString drm = tree.path(QStringLiteral("sys/class/drm"));
    // The number an output falls back to when no connector can be told: the hash of its own name,
    // without a card prefix.
    const auto hash = [](const char* name) { return hashedDisplayID(QByteArrayView(name)); };
    const std::uint32_t secondDP1 = drmDisplayID(path("card1-DP-1"));
    // The cases below could not tell the second card's DP-1 from a bare id if the two numbers were
    // equal.
    ASSERT_NE(secondDP1, 77u);

    struct Case
    {
        const char* name;
        // Each entry gives the output's name, its connector id if the driver sets one, and whether
        // it is connected; the next test adds the EDID.
        std::vector<RandROutput> outputs;
        // Parallel to outputs: numbers[i] is expected for outputs[i].
        std::vector<std::uint32_t> numbers;
    };
    // An id decides first, and the name helps where two cards share that id: 77 with "DP-1-1" is
    // card1's DP-1, but 77 with "DP-1" stays open and gives the hash. Without an id the name has
    // to lead to one connector: "HDMI-1" is card0's HDMI-A-1, number 80, and "eDP-1-1" is card1's
    // eDP-1. The outputs of a call are judged together, so one name that fits no connector also
    // keeps its neighbour "DP-3" from matching.
    const Case cases[] = {
        { "by connector id", { { "HDMI-1", 80u, true } }, { 80u } },
        { "a secondary GPU's output by its id and name", { { "DP-1-1", 77u, true } }, { secondDP1 } },
        { "an id two cards share, the name not telling which", { { "DP-1", 77u, true } }, { hash("DP-1") } },
        { "an id that sysfs does not show", { { "VGA-1", 5u, true } }, { 5u } },
        // Without ids, the names spell the connectors, hashed connectors included: both sides hash
        // "card0-DP-3".
        { "by name",
            { { "HDMI-1", std::nullopt, true }, { "DP-3", std::nullopt, true },
                { "eDP-1-1", std::nullopt, true } },
            { 80u, drmDisplayID(path("card0-DP-3")), drmDisplayID(path("card1-eDP-1")) } },
        { "a name on two cards", { { "HDMI-1", std::nullopt, true }, { "DP-1", std::nullopt, false } },
            { 80u, hash("DP-1") } },
        // A driver that names outputs its own way ("HDMI-A-0" is the kernel's HDMI-A-1): none is
        // taken for the connector its name happens to spell.
        { "names of another scheme", { { "HDMI-A-0", std::nullopt, true }, { "DP-3", std::nullopt, true } },
            { hash("HDMI-A-0"), hash("DP-3") } },
        { "an output no connector has", { { "screen", std::nullopt, true } }, { hash("screen") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(randrDisplayIDs(c.outputs, drm), c.numbers);
    }
    // A connector's hash covers its full name with the card prefix, so it differs from the
    // fallback hash of an output called "DP-3".
    EXPECT_EQ(drmDisplayID(path("card0-DP-3")), hash("card0-DP-3"));
    // With no connectors to compare against, the given id is taken as it is.
    EXPECT_EQ(randrDisplayIDs({ { "DP-1", 77u, true } }, tree.path(QStringLiteral("nowhere"))),
        std::vector<std::uint32_t> { 77u });
}

// Drivers that set no connector id and name outputs their own way: an output is the connector whose
// monitor sent the same EDID, when that EDID tells one connector and one output apart.
TEST_F(DrmDisplayListTest, RandROutputsOfAnotherNamingAreNumberedByTheirMonitorsEDID)
{
    const QByteArray office = SimulatedEDID::make(0x10AC, 0x4001, 0x5001, QStringLiteral("Office 24"));
    const QByteArray studio = SimulatedEDID::make(0x10AC, 0x4002, 0x5002, QStringLiteral("Studio 27"));
    // DP-2 and DP-3 get this same block byte for byte, so nothing in it can tell which of the two
    // an output shows.
    const QByteArray twin = SimulatedEDID::make(0x10AC, 0x4003, 0, QStringLiteral("Twin 24"));
    add({ "card0-HDMI-A-1", "connected", "enabled", "80", office, std::nullopt });
    add({ "card0-DP-1", "connected", "enabled", "77", studio, std::nullopt });
    add({ "card0-DP-2", "connected", "enabled", "78", twin, std::nullopt });
    add({ "card0-DP-3", "connected", "enabled", "79", twin, std::nullopt });
    add({ "card0-DP-4", "disconnected", "disabled", "81", std::nullopt, std::nullopt });
    const QString drm = tree.path(QStringLiteral("sys/class/drm"));
    const auto hash = [](const char* name) { return hashedDisplayID(QByteArrayView(name)); };

    struct Case
    {
        const char* name;
        std::vector<RandROutput> outputs;
        std::vector<std::uint32_t> numbers;
    };
    // A match by EDID needs one connector and one connected output with that block. The twin block
    // fails on the connector side even when a single output shows it, and the office block fails
    // when two outputs show it. Then each falls back to the hash of its name, even "HDMI-A-1",
    // which spells an existing connector. In the last case id 80 wins, although the studio block
    // belongs to connector 77.
    const Case cases[] = {
        { "names of another scheme",
            { { "HDMI-A-0", std::nullopt, true, office }, { "DisplayPort-0", std::nullopt, true, studio } },
            { 80u, 77u } },
        { "an output of a virtual server that shows a monitor's EDID",
            { { "screen", std::nullopt, true, office } }, { 80u } },
        { "two monitors that send the same EDID",
            { { "DisplayPort-1", std::nullopt, true, twin }, { "DisplayPort-2", std::nullopt, true, twin } },
            { hash("DisplayPort-1"), hash("DisplayPort-2") } },
        { "one of two same monitors shown", { { "DisplayPort-1", std::nullopt, true, twin } },
            { hash("DisplayPort-1") } },
        { "two outputs showing one EDID",
            { { "HDMI-A-0", std::nullopt, true, office }, { "HDMI-A-1", std::nullopt, true, office } },
            { hash("HDMI-A-0"), hash("HDMI-A-1") } },
        { "an output that is not connected", { { "HDMI-A-0", std::nullopt, false, office } },
            { hash("HDMI-A-0") } },
        { "an EDID no connector has",
            { { "HDMI-A-0", std::nullopt, true,
                SimulatedEDID::make(0x10AC, 1, 1, QStringLiteral("Other")) } },
            { hash("HDMI-A-0") } },
        // The connector id keeps deciding over the EDID.
        { "an id and another monitor's EDID", { { "HDMI-1", 80u, true, studio } }, { 80u } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(randrDisplayIDs(c.outputs, drm), c.numbers);
    }
}

// Without connector_id in sysfs the card's device is asked, opened read-only and once per connector:
// an opener of a card without a master becomes its master while it holds it open.
TEST_F(DrmDisplayListTest, TheCardIsOpenedReadOnlyOncePerConnector)
{
    tree.mkdir(QStringLiteral("dev/dri"));
    // The node sits in the same tree as the connector, where the lookup has to find it from the
    // connector's path alone.
    const QByteArray node = QFile::encodeName(tree.path(QStringLiteral("dev/dri/card0")));
    // A character device that answers no DRM request (as /dev/null).
    if (::mknod(node.constData(), S_IFCHR | 0600, ::makedev(1, 3)) != 0)
        GTEST_SKIP() << "cannot make a device node here";
    // Without a connector_id file the device is the next source. This one answers nothing, and
    // that outcome has to be remembered as well.
    add({ "card0-DP-1", "connected", "enabled", std::nullopt, std::nullopt, std::nullopt });

    // Non-blocking, so that the read loop below ends once the queue is empty instead of waiting
    // for another event.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The watch has to exist before the first lookup, because inotify reports nothing that
    // happened earlier.
    ASSERT_GE(::inotify_add_watch(watch, node.constData(), IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE), 0);

    const std::uint32_t number = drmDisplayID(path("card0-DP-1"));
    // Six direct calls and one list all need this connector's number, yet the count below allows a
    // single open.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(drmDisplayID(path("card0-DP-1")), number);
    const std::vector<ListedDisplay> online = DrmDisplayList(tree.root()).onlineDisplays();
    ASSERT_EQ(online.size(), 1u);
    EXPECT_EQ(online[0].number, number);

    int opened = 0;
    int closedAfterWriting = 0;
    // Events are read in place through a cast pointer, so the buffer needs the alignment of
    // inotify_event.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t length = ::read(watch, buffer, sizeof buffer);
        if (length <= 0)
            break;
        // One read can return several events, and each is followed by len bytes of name, so the
        // step is the fixed size plus len.
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            opened += (event->mask & IN_OPEN) ? 1 : 0;
            closedAfterWriting += (event->mask & IN_CLOSE_WRITE) ? 1 : 0;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);
    EXPECT_EQ(opened, 1);
    // IN_CLOSE_WRITE is sent when a descriptor opened for writing is closed, even if nothing was
    // written. Zero therefore shows that the open was read-only.
    EXPECT_EQ(closedAfterWriting, 0);
}

// The first argument is the kernel's connector type, the second the connector's index within that
// type.
TEST(DrmConnectorIDTest, ConnectorNamesAsTheKernelGivesThem)
{
    EXPECT_EQ(drmConnectorName(10, 3), QStringLiteral("DP-3"));
    EXPECT_EQ(drmConnectorName(11, 1), QStringLiteral("HDMI-A-1"));
    EXPECT_EQ(drmConnectorName(14, 1), QStringLiteral("eDP-1"));
    EXPECT_EQ(drmConnectorName(3, 2), QStringLiteral("DVI-D-2"));
    // A type outside the table still gives a usable name.
    EXPECT_EQ(drmConnectorName(200, 2), QStringLiteral("Unknown-2"));
}

// A regular file, a missing node and a device of another kind all end in nullopt, so a caller
// needs no check of its own before asking.
TEST(DrmConnectorIDTest, OnlyADeviceIsAsked)
{
    SysfsTree tree;
    tree.write(QStringLiteral("dev/dri/card0"), "not a device");
    EXPECT_EQ(drmConnectorObjectID(tree.path(QStringLiteral("dev/dri/card0")), QStringLiteral("DP-1")),
        std::nullopt);
    EXPECT_EQ(drmConnectorObjectID(tree.path(QStringLiteral("dev/dri/card9")), QStringLiteral("DP-1")),
        std::nullopt);
    // A character device that is no DRM card answers no DRM request.
    EXPECT_EQ(drmConnectorObjectID(QStringLiteral("/dev/null"), QStringLiteral("DP-1")), std::nullopt);
}

} // namespace
