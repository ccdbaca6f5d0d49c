/*
 * Checks which monitor name each sound output is given, using a made-up dev and proc tree in place
 * of the machine's own. page() writes the text of one pin, addCard() lays out a card, and names()
 * puts the question to a new reader. The rule the cases pin down is that a name is given only when
 * a card has one distinct plugged output and one pin with a valid, named monitor. In all other
 * cases the answer is nullopt, and answers stand in the order of the outputs asked about.
 */
#include "Platform/Linux/AlsaMonitorNames.h"

#include "SysfsTree.h"

#include <gtest/gtest.h>
#include <map>

using namespace Lumivane;

namespace {

using Output = AlsaMonitorNames::Output;
using Names = std::vector<std::optional<QString>>;

// The name is written only for a valid page, so page(true, false) is a monitor whose data cannot
// be used and page(false, false) is an empty pin. page(true, true, "") does have the name line,
// but with nothing after it.
QByteArray page(bool present, bool valid, const QByteArray& name = {})
{
    QByteArray text = "monitor_present\t\t" + QByteArray::number(int(present)) + "\neld_valid\t\t"
        + QByteArray::number(int(valid)) + "\ncodec_pin_nid\t\t0x5\ncodec_dev_id\t\t0x0\n";
    if (valid)
        text += "monitor_name\t\t" + name + "\nconnection_type\t\tHDMI\n";
    return text;
}

Output plugged(int card, int device)
{
    return { card, device, true };
}

Output unplugged(int card, int device)
{
    return { card, device, false };
}

// A machine whose sound cards' control nodes are plain files, as they are to a user without access to
// them: only the text pages tell of the monitors.
class AlsaMonitorNamesTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(tree.isValid()); }

    // Pins are numbered from 0, so three pages become eld#2.0, eld#2.1 and eld#2.2. A card without
    // pages still gets its directory and control node.
    void addCard(int card, const std::vector<QByteArray>& pages) const
    {
        tree.write(QStringLiteral("dev/snd/controlC%1").arg(card), "");
        tree.mkdir(QStringLiteral("proc/asound/card%1").arg(card));
        for (std::size_t pin = 0; pin < pages.size(); ++pin)
            tree.write(QStringLiteral("proc/asound/card%1/eld#2.%2").arg(card).arg(pin), pages[pin]);
    }

    // The reader is made anew on each call, so nothing is carried over from one tree to the next.
    Names names(const std::vector<Output>& outputs) const
    {
        return AlsaMonitorNames({ tree.path(QStringLiteral("dev")), tree.path(QStringLiteral("proc")) })
            .names(outputs);
    }

    Testing::SysfsTree tree;
};

} // namespace

TEST_F(AlsaMonitorNamesTest, NamesTheCardsOnlyPluggedOutputAfterItsOnlyMonitor)
{
    struct Case
    {
        const char* what;
        std::map<int, std::vector<QByteArray>> cards;
        std::vector<Output> outputs;
        Names names;
    };
    const QString vantage = QStringLiteral("Vantage 27");
    const QByteArray none = page(false, false);
    // With outputs 3 and 7 on one card and only 7 plugged in, 7 gets the name and 3 gets nullopt.
    // With both plugged in nothing tells which one leads to the monitor, so neither is named. Two
    // monitors of the same name still count as two, while the same output listed twice counts as
    // one.
    const std::vector<Case> cases {
        { "one monitor on one of three pins", { { 0, { none, page(true, true, "Vantage 27"), none } } },
            { plugged(0, 3) }, { vantage } },
        { "the same output twice", { { 0, { page(true, true, "Vantage 27") } } },
            { plugged(0, 3), plugged(0, 3) }, { vantage, vantage } },
        { "the plugged one of two outputs", { { 0, { page(true, true, "Vantage 27"), none } } },
            { unplugged(0, 3), plugged(0, 7) }, { std::nullopt, vantage } },
        { "two plugged outputs", { { 0, { page(true, true, "Vantage 27"), none } } },
            { plugged(0, 3), plugged(0, 7) }, { std::nullopt, std::nullopt } },
        { "an output not plugged in", { { 0, { page(true, true, "Vantage 27") } } }, { unplugged(0, 3) },
            { std::nullopt } },
        { "two monitors on the card",
            { { 0, { page(true, true, "Vantage 27"), page(true, true, "Office 24") } } }, { plugged(0, 3) },
            { std::nullopt } },
        { "two monitors of one name",
            { { 0, { page(true, true, "Vantage 27"), page(true, true, "Vantage 27") } } }, { plugged(0, 3) },
            { std::nullopt } },
        { "data that is not valid", { { 0, { page(true, false) } } }, { plugged(0, 3) }, { std::nullopt } },
        { "a monitor that names itself not", { { 0, { page(true, true, "") } } }, { plugged(0, 3) },
            { std::nullopt } },
        { "nothing plugged in", { { 0, { none } } }, { plugged(0, 3) }, { std::nullopt } },
        { "a card without pages", { { 0, {} } }, { plugged(0, 3) }, { std::nullopt } },
        { "a card that is not there", {}, { plugged(4, 3) }, { std::nullopt } },
        { "one output on each of two cards",
            { { 0, { page(true, true, "Vantage 27") } }, { 1, { none, page(true, true, "Office 24") } } },
            { plugged(1, 8), plugged(0, 3) }, { QStringLiteral("Office 24"), vantage } },
        { "an output the server numbers not", { { 0, { page(true, true, "Vantage 27") } } },
            { plugged(-1, -1) }, { std::nullopt } },
        { "no outputs", { { 0, { page(true, true, "Vantage 27") } } }, {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Keeps proc/asound in place even in the case that has no cards.
        tree.write(QStringLiteral("proc/asound/version"), "Advanced Linux Sound Architecture Driver\n");
        for (const auto& [card, pages] : c.cards)
            addCard(card, pages);
        EXPECT_EQ(names(c.outputs), c.names);
        // The next case must start from an empty tree. Otherwise the first case's eld#2.1 would
        // remain beside the second case's eld#2.0, and the card would seem to have two monitors.
        QDir(tree.path(QStringLiteral("proc"))).removeRecursively();
        QDir(tree.path(QStringLiteral("dev"))).removeRecursively();
    }
}

TEST_F(AlsaMonitorNamesTest, AMissingControlNodeLeavesTheAnswerToThePages)
{
    // No device node at all, as in a container without the sound devices.
    tree.write(QStringLiteral("proc/asound/card0/eld#0.0"), page(true, true, "Office 24"));
    // The page is eld#0.0 here and eld#2.x elsewhere, so the reader must not count on one fixed
    // number in the file name.
    EXPECT_EQ(names({ plugged(0, 3) }), Names { QStringLiteral("Office 24") });
}

TEST_F(AlsaMonitorNamesTest, ADeviceNodeThatIsNoSoundCardLeavesTheAnswerToThePages)
{
    // A character device that knows none of the sound control requests.
    tree.mkdir(QStringLiteral("dev/snd"));
    // The link's target comes first and its place second. /dev/null opens without error and then
    // refuses the sound requests, so this exercises a failure after opening, not a failed open.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), tree.path(QStringLiteral("dev/snd/controlC0"))));
    tree.write(QStringLiteral("proc/asound/card0/eld#0.0"), page(true, true, "Office 24"));
    EXPECT_EQ(names({ plugged(0, 3) }), Names { QStringLiteral("Office 24") });
}
