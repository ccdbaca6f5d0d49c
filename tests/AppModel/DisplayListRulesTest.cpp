/*
 * Checks the rules behind the display list, first as plain functions and then through the model.
 * The function tests cover the wording of a capability change, the order of rows, the lookup by
 * key and the edges of a rectangle. The ConnectionTest cases run a whole refresh or recheck on
 * simulated displays and read the results from the activity entries and the HUD. There the first
 * refresh sets the baseline, and later ones are compared with it.
 */
#include "AppModel/DisplayListRules.h"

#include "AppModelFixture.h"

namespace Lumivane::Testing {
namespace {

using State = Capability::State;

// One step from an old state to a new capability. The new side is a whole Capability because
// several details quote its explanation; an empty detail means there is nothing to tell.
struct DetailCase
{
    State before;
    Capability after;
    std::optional<QString> detail;
};

TEST(DisplayListRulesTest, CapabilityChangeDetails)
{
    const Capability unreachable = Capability::unreachable(QStringLiteral("No I2C route to this port."));
    const Capability disabled = Capability::ddcDisabled(QStringLiteral("Monitor"), 0x10AC);
    const QString ddcOn
        = QStringLiteral("DDC/CI is on. Brightness moves the backlight now, not the picture.");
    // The old state matters as much as the new one. Reaching full from ddcDisabled announces
    // DDC/CI, from asleep it puts "Woke up. " before the explanation, from writeOnly it gives the
    // bare explanation, and from full it gives nothing. A sleeping display that comes back with
    // DDC disabled is reported as no longer answering, not as woken.
    const DetailCase cases[] = {
        { State::full, disabled, QStringLiteral("Stopped answering brightness commands.") },
        { State::asleep, disabled, QStringLiteral("Stopped answering brightness commands.") },
        { State::full, Capability::asleep(), QStringLiteral("Went to sleep.") },
        { State::ddcDisabled, Capability::full(), ddcOn },
        { State::ddcDisabled, Capability::writeOnly(), ddcOn },
        { State::ddcDisabled, unreachable, unreachable.explanation },
        { State::asleep, Capability::full(), QStringLiteral("Woke up. ") + Capability::full().explanation },
        { State::asleep, Capability::builtIn(),
            QStringLiteral("Woke up. ") + Capability::builtIn().explanation },
        { State::full, unreachable, unreachable.explanation },
        { State::writeOnly, Capability::full(), Capability::full().explanation },
        { State::full, Capability::full(), std::nullopt },
    };
    for (const DetailCase& c : cases) {
        // The numbers printed on a failure tell which row of the table broke.
        EXPECT_EQ(DisplayListRules::capabilityChangeDetail(c.before, c.after), c.detail)
            << int(c.before) << " -> " << int(c.after.state);
    }
}

TEST(DisplayListRulesTest, ExternalsFirstKeepsEachGroupsOrder)
{
    const auto row = [](const char* name, bool builtIn) {
        DisplayRow r;
        r.identity.name = QLatin1String(name);
        r.identity.isBuiltIn = builtIn;
        // Takes the model from the first letter, so the four rows get four different identities:
        // p, A, s and B.
        r.identity.model = std::uint32_t(name[0]);
        return r;
    };
    // Built-in and external rows alternate in the input, so a sort that did not keep the order
    // within a group could swap A with B or the two panels.
    const std::vector<DisplayRow> sorted = DisplayListRules::externalsFirst(
        { row("panel", true), row("A", false), row("second panel", true), row("B", false) });
    std::vector<QString> names;
    for (const DisplayRow& r : sorted)
        names.push_back(r.identity.name);
    EXPECT_EQ(names,
        (std::vector<QString> { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("panel"),
            QStringLiteral("second panel") }));
}

TEST(DisplayListRulesTest, TheFirstRowOfAKeyWins)
{
    DisplayRow first;
    first.brightness = 0.2;
    // The copy keeps the same identity and therefore the same key. Only the brightness tells which
    // of the two rows was kept.
    DisplayRow second = first;
    second.brightness = 0.9;
    const auto map = DisplayListRules::byKey({ first, second });
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.begin()->second.brightness, 0.2);
}

TEST(DisplayListRulesTest, HalfOpenRectangles)
{
    // Covers x from 10 to 109 and y from 20 to 69. The far edges, 10 + 100 = 110 and 20 + 50 = 70,
    // are outside, so a point on the border of two adjoining screens belongs to just one of them.
    const QRect rect(10, 20, 100, 50);
    EXPECT_TRUE(DisplayListRules::containsHalfOpen(rect, QPoint(10, 20)));
    EXPECT_TRUE(DisplayListRules::containsHalfOpen(rect, QPoint(109, 69)));
    EXPECT_FALSE(DisplayListRules::containsHalfOpen(rect, QPoint(110, 30)));
    EXPECT_FALSE(DisplayListRules::containsHalfOpen(rect, QPoint(30, 70)));
    EXPECT_FALSE(DisplayListRules::containsHalfOpen(rect, QPoint(9, 30)));
}

using ConnectionTest = AppModelTest;

TEST_F(ConnectionTest, ChangesAreLoggedAfterTheFirstRefresh)
{
    const auto a = addMonitor(1, QStringLiteral("DP-1"), 0xA001, QStringLiteral("Monitor A"));
    addMonitor(2, QStringLiteral("DP-2"), 0xB002, QStringLiteral("Monitor B"));
    refresh();
    // Displays found by the first refresh are the starting point and are not logged as connected.
    EXPECT_TRUE(activityEntries().empty());

    // Sleep is set in two places: the display list reports it, and the monitor itself stops
    // answering.
    platform.simulatedDisplayList().setAsleep(1, true);
    a->setFault(SimulatedMonitor::Fault::Asleep);
    unplug(2);
    // A display that answered is measured again only when checked again.
    QCoro::waitFor(model().recheck(false));
    const std::vector<ActivityEntry> entries = activityEntries();
    // One recheck finds both changes, and the capability change is logged ahead of the
    // disconnection.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].kind, ActivityKind::capabilityChanged);
    EXPECT_EQ(entries[0].subject, QStringLiteral("Monitor A"));
    EXPECT_EQ(entries[0].detail, QStringLiteral("Went to sleep."));
    EXPECT_EQ(entries[1].kind, ActivityKind::displayDisconnected);
    EXPECT_EQ(entries[1].subject, QStringLiteral("Monitor B"));

    // A display that connects unable to be driven says why.
    platform.simulatedDisplayList().addDisplay({ 5, 0, false, QStringLiteral("/sys/class/drm/card0-DP-5"),
        SimulatedEDID::make(0x10AC, 0xE005, 5, QStringLiteral("Unlinked")), std::nullopt });
    refresh();
    const std::vector<ActivityEntry> later = activityEntries();
    // The entries add up over refreshes, so the new one is at index 2, behind the two from the
    // recheck.
    ASSERT_EQ(later.size(), 3u);
    EXPECT_EQ(later[2].kind, ActivityKind::displayConnected);
    EXPECT_EQ(
        later[2].detail, Capability::unreachable(QStringLiteral("No I2C route to this port.")).explanation);
}

TEST_F(ConnectionTest, TheProblemDisplayNamesWhatRefuses)
{
    addMonitor(1, QStringLiteral("DP-1"), 0xA001, QStringLiteral("Monitor A"))
        ->setFault(SimulatedMonitor::Fault::NullMessage);
    refresh();
    // Null messages in reply to DDC requests make the model treat DDC as disabled, which the
    // problem text below depends on.
    ASSERT_EQ(model().rows()[0].capability.state, State::ddcDisabled);
    // The third argument is true here and false in the last call. That alone decides whether the
    // HUD appears, so the second change leaves the count at 1.
    QCoro::waitFor(model().setBrightness(0.5, keyOf(0xA001), true, false, false));
    ASSERT_EQ(hud.shown.size(), 1u);
    EXPECT_EQ(hud.shown[0].reading.problem, QStringLiteral("This monitor is refusing brightness commands"));
    EXPECT_EQ(hud.shown[0].reading.symbol, QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_EQ(hud.shown[0].reading.displayName, QStringLiteral("Monitor A"));
    EXPECT_EQ(hud.shown[0].displayID, 1u);
    EXPECT_EQ(hud.shown[0].seconds, 2.6);
    QCoro::waitFor(model().setBrightness(0.5, keyOf(0xA001), false, false, false));
    EXPECT_EQ(hud.shown.size(), 1u);
}

} // namespace
} // namespace Lumivane::Testing
