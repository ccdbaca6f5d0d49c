/*
 * Checks which displays the brightness keys act on for each key target, as a table of cases run
 * through one parameterized test. Each case sets up the same three monitors, then applies its own
 * primary screen, exclusions and pinned display, and compares the rows from targetRows() with the
 * expected ones. Displays are written as the letters A to C, which keyFor() turns into display
 * keys.
 */
#include "AppModelFixture.h"

namespace Lumivane::Testing {
namespace {

// One row of the table. An empty optional leaves that part unset: no pointer position, no pinned
// display or no primary screen.
struct TargetCase
{
    // Also becomes the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    KeyTarget target;
    std::optional<QPoint> pointer;
    std::vector<char> excluded;
    std::optional<char> pinned;
    std::optional<char> primary;
    // Compared as a sequence, so the order of the rows counts too.
    std::vector<char> expected;
};

// GoogleTest finds this by the argument's type and prints the case's name on a failure instead of
// its raw bytes.
void PrintTo(const TargetCase& c, std::ostream* out)
{
    *out << c.name;
}

class KeyTargetTest : public AppModelTest, public testing::WithParamInterface<TargetCase>
{
};

QString keyFor(char display)
{
    switch (display) {
    case 'A':
        return AppModelTest::keyOf(modelA);
    case 'B':
        return AppModelTest::keyOf(modelB);
    case 'C':
        return AppModelTest::keyOf(modelC);
    // A well-formed key of a monitor that no case adds, as 'Z' needs for a pinned display that is
    // unplugged.
    default:
        return QStringLiteral("10AC-7777-00000000");
    }
}

// A and B side by side, C under A; the rest of the desktop is a gap.
TEST_P(KeyTargetTest, ChoosesTheRowsTheKeysActOn)
{
    const TargetCase& c = GetParam();
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("A"), QRect(0, 0, 1920, 1080));
    addMonitor(2, QStringLiteral("DP-2"), modelB, QStringLiteral("B"), QRect(1920, 0, 1920, 1080));
    addMonitor(3, QStringLiteral("DP-3"), modelC, QStringLiteral("C"), QRect(0, 1080, 1920, 1080));
    if (c.primary) {
        // 'B' gives number 2 and so index 1. This relies on screens() listing the screens in the
        // order of their numbers.
        const std::uint32_t number = std::uint32_t(*c.primary - 'A' + 1);
        // A changed copy is handed back through setScreen(), before the refresh, so that the model
        // sees the primary screen.
        Screen screen = platform.simulatedScreens().screens()[number - 1];
        screen.isPrimary = true;
        platform.simulatedScreens().setScreen(screen);
    }
    refresh();
    LumivaneSettings settings = model().settings();
    settings.keyTarget = c.target;
    for (const char display : c.excluded)
        settings.update(keyFor(display), [](DisplaySettings& s) { s.excluded = true; });
    if (c.pinned)
        settings.pinnedDisplay = keyFor(*c.pinned);
    model().setSettings(settings);

    std::vector<QString> expected;
    for (const char display : c.expected)
        expected.push_back(keyFor(display));
    std::vector<QString> found;
    for (const DisplayRow& row : model().targetRows(c.pointer))
        found.push_back(row.id());
    EXPECT_EQ(found, expected);
}

const KeyTarget under = KeyTarget::displayUnderPointer;

// Right and bottom edges belong to the neighbour: A covers x 0 to 1919, so 1920 is B, and 3840
// lies past B in a gap. A gap, a missing pointer or an unset pin falls back to the first display
// not excluded. An excluded display under the pointer, an excluded or unplugged pin and a missing
// focus give no row instead.
INSTANTIATE_TEST_SUITE_P(Table, KeyTargetTest,
    testing::Values(TargetCase { "insideA", under, QPoint(100, 100), {}, {}, {}, { 'A' } },
        TargetCase { "leftEdgeOfB", under, QPoint(1920, 10), {}, {}, {}, { 'B' } },
        TargetCase { "lastPixelOfA", under, QPoint(1919, 1079), {}, {}, {}, { 'A' } },
        TargetCase { "bottomEdgeOfAIsC", under, QPoint(100, 1080), {}, {}, {}, { 'C' } },
        TargetCase { "gapGivesFirstEligible", under, QPoint(3000, 1500), { 'A' }, {}, {}, { 'B' } },
        TargetCase { "rightEdgeOfBIsAGap", under, QPoint(3840, 10), {}, {}, {}, { 'A' } },
        TargetCase { "overExcludedGivesNone", under, QPoint(100, 100), { 'A' }, {}, {}, {} },
        TargetCase { "noPointer", under, std::nullopt, { 'A' }, {}, {}, { 'B' } },
        TargetCase { "allExcluded", under, QPoint(3000, 1500), { 'A', 'B', 'C' }, {}, {}, {} },
        TargetCase { "focus", KeyTarget::displayWithFocus, std::nullopt, {}, {}, 'B', { 'B' } },
        TargetCase { "focusExcluded", KeyTarget::displayWithFocus, std::nullopt, { 'B' }, {}, 'B', {} },
        TargetCase { "noFocus", KeyTarget::displayWithFocus, std::nullopt, {}, {}, {}, {} },
        TargetCase { "all", KeyTarget::allDisplays, QPoint(100, 100), { 'B' }, {}, {}, { 'A', 'C' } },
        TargetCase { "pinned", KeyTarget::pinned, QPoint(100, 100), {}, 'C', {}, { 'C' } },
        TargetCase { "pinnedUnplugged", KeyTarget::pinned, std::nullopt, {}, 'Z', {}, {} },
        TargetCase { "pinnedExcluded", KeyTarget::pinned, std::nullopt, { 'C' }, 'C', {}, {} },
        TargetCase { "pinnedUnset", KeyTarget::pinned, std::nullopt, { 'A' }, {}, {}, { 'B' } }),
    [](const testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace Lumivane::Testing
