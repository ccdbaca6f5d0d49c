/*
 * Checks the helpers behind a grid of preset buttons: how presets split into rows, the sizes that
 * follow, which buttons light up, and the wording of link and tooltip. The helpers get plain
 * values and their results are compared, so no window is needed. Lighting is tested twice, first
 * with the match handed in as a flag, then with presets and levels from which it must be worked
 * out.
 */
#include "Panel/PresetGrid.h"

#include <gtest/gtest.h>
#include <numeric>

using namespace Lumivane;

TEST(PresetGridTest, BalancedRows)
{
    // The sizes follow from taking as few rows as the maximum allows and filling them to the
    // rounded-up average. Ten items need three rows, 10 / 3 rounds up to 4, and the last row gets
    // the remaining 2.
    const QList<std::pair<int, QList<qsizetype>>> cases {
        { 0, {} },
        { 1, { 1 } },
        { 4, { 4 } },
        { 5, { 3, 2 } },
        { 6, { 3, 3 } },
        { 7, { 4, 3 } },
        { 8, { 4, 4 } },
        { 9, { 3, 3, 3 } },
        { 10, { 4, 4, 2 } },
        { 13, { 4, 4, 4, 1 } },
    };
    for (const auto& [n, sizes] : cases) {
        SCOPED_TRACE(n);
        QList<int> elements(n);
        // Distinct values let the joined rows reveal a lost, repeated or reordered element, which
        // row sizes alone would miss.
        std::iota(elements.begin(), elements.end(), 0);
        const QList<QList<int>> rows = PresetGrid::balanced(elements, PresetGrid::perRowMax);
        QList<qsizetype> got;
        QList<int> flattened;
        for (const QList<int>& r : rows) {
            got.append(r.size());
            flattened += r;
        }
        EXPECT_EQ(got, sizes);
        EXPECT_EQ(flattened, elements) << "order kept";
    }
}

TEST(PresetGridTest, PerRowMaxBelowOneCountsAsOne)
{
    EXPECT_EQ(PresetGrid::balanced(QList<int> { 1, 2 }, 0).size(), 2);
}

TEST(PresetGridTest, HeightAndButtonWidth)
{
    // A row takes 46 and each further one adds 52, so 6 lies between rows: 46 + 52 = 98. Zero rows
    // must not yield a negative gap.
    EXPECT_EQ(PresetGrid::height(0), 0);
    EXPECT_EQ(PresetGrid::height(1), 46);
    EXPECT_EQ(PresetGrid::height(2), 98);
    EXPECT_EQ(PresetGrid::height(3), 150);
    // 292 wide: one preset fills it; rows of three leave two gaps.
    EXPECT_DOUBLE_EQ(PresetGrid::buttonWidth(292, 1), 292);
    EXPECT_DOUBLE_EQ(PresetGrid::buttonWidth(292, 3), (292 - 12) / 3.0);
    // A count of zero is treated as one, which avoids a division by zero.
    EXPECT_DOUBLE_EQ(PresetGrid::buttonWidth(292, 0), 292);
}

TEST(PresetGridTest, Lit)
{
    const QUuid mine = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    struct Case
    {
        const char* what;
        std::optional<QUuid> applied;
        bool matches;
        bool lit;
    };
    // Once a preset is tapped, its id alone decides; the match flag counts only while nothing is
    // applied.
    const QList<Case> cases {
        { "no tap, levels match", std::nullopt, true, true },
        { "no tap, levels differ", std::nullopt, false, false },
        { "tapped, levels not reached yet", mine, false, true },
        { "tapped, levels match too", mine, true, true },
        { "another tapped, this one matches", other, true, false },
        { "another tapped, no match", other, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PresetGrid::isLit(mine, c.applied, c.matches), c.lit);
    }
}

TEST(PresetGridTest, LitByLevelsNow)
{
    Preset day;
    day.id = QUuid::createUuid();
    day.values["0001-0002-00000003"].brightness = 0.85;
    Preset twin = day;
    twin.id = QUuid::createUuid();
    Preset empty;
    empty.id = QUuid::createUuid();

    std::map<QString, PresetValues> levels;
    // Matching allows a small difference: 0.86 still counts as the stored 0.85, while 0.5 further
    // down does not.
    levels["0001-0002-00000003"].brightness = 0.86;
    EXPECT_TRUE(PresetGrid::isLit(day, std::nullopt, levels, std::nullopt));
    EXPECT_TRUE(PresetGrid::isLit(twin, std::nullopt, levels, std::nullopt)) << "equal presets both light";
    EXPECT_FALSE(PresetGrid::isLit(empty, std::nullopt, levels, std::nullopt))
        << "an empty preset never matches";
    EXPECT_TRUE(PresetGrid::isLit(empty, empty.id, levels, std::nullopt)) << "but lights when tapped";
    EXPECT_FALSE(PresetGrid::isLit(day, empty.id, levels, std::nullopt));

    levels["0001-0002-00000003"].brightness = 0.5;
    EXPECT_FALSE(PresetGrid::isLit(day, std::nullopt, levels, std::nullopt));
    EXPECT_TRUE(PresetGrid::isLit(day, day.id, levels, std::nullopt))
        << "lit at once, before its levels arrive";
}

TEST(PresetGridTest, Texts)
{
    EXPECT_EQ(PresetGrid::editLinkTitle(true), QStringLiteral("Edit Presets\u2026"));
    EXPECT_EQ(PresetGrid::editLinkTitle(false), QStringLiteral("New Preset\u2026"));
}

TEST(PresetGridTest, TheTipLeadsWithTheNameOnlyWhenTheButtonCutsItShort)
{
    // Name and help are joined by a line break only if the name is cut and neither is empty, so no
    // tip starts or ends with a blank line.
    const struct
    {
        const char* name;
        const char* help;
        bool cut;
        const char* tip;
    } cases[] = {
        { "Evening", "Dell: brightness 45", false, "Dell: brightness 45" },
        { "Late Night Movie Marathon", "Dell: brightness 45", true,
            "Late Night Movie Marathon\nDell: brightness 45" },
        { "Late Night Movie Marathon", "", true, "Late Night Movie Marathon" },
        { "Evening", "", false, "" },
        { "", "Dell: brightness 45", true, "Dell: brightness 45" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PresetGrid::toolTip(QString::fromUtf8(c.name), QString::fromUtf8(c.help), c.cut),
            QString::fromUtf8(c.tip))
            << c.name << " " << c.cut;
}
