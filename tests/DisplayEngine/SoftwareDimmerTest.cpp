/*
 * Checks the arithmetic behind software dimming, identity tables and scaled ones, and then the
 * path through the process-wide GammaState: a factor is applied to a simulated display, written to
 * the crash journal, and removed again by a reset. recoverFromCrash() is called before the first
 * apply(), because it also names the journal that later calls write.
 */
#include "DisplayEngine/SoftwareDimmer.h"

#include "DisplayEngine/GammaState.h"
#include "DisplayEngine/JournalFile.h"
#include "Simulated/SimulatedGammaTables.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

namespace Lumivane {
namespace {

TEST(SoftwareDimmer, IdentityTableRunsFromZeroToExactlyOne)
{
    struct Case
    {
        int count;
        std::vector<float> table;
    };
    // Entry i is i / (count - 1), so 5 entries step by 0.25. A single entry is 1 instead of a
    // division by zero, and zero or negative counts give an empty table.
    const Case cases[] = {
        { -4, {} },
        { 0, {} },
        { 1, { 1.0f } },
        { 2, { 0.0f, 1.0f } },
        { 5, { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(SoftwareDimmer::identityTable(c.count), c.table);
    }

    const auto table = SoftwareDimmer::identityTable(256);
    ASSERT_EQ(table.size(), 256u);
    EXPECT_EQ(table[1], static_cast<float>(1.0 / 255.0));
    EXPECT_EQ(table[254], static_cast<float>(254.0 / 255.0));
    EXPECT_EQ(table.back(), 1.0f);
}

TEST(SoftwareDimmer, ScaleKeepsTheFactorInRangeButNotTheEntries)
{
    const std::vector<float> table { 0.0f, 0.2f, 1.0f };
    struct Case
    {
        double factor;
        double ceiling;
        std::vector<float> scaled;
    };
    // The factor is raised to 0.15 at least, then held to the ceiling: 0.05 and NaN both become
    // 0.15, and 1.7 under 2.0 stays, so entries may pass 1.
    const Case cases[] = {
        { 0.5, 1.0, { 0.0f, 0.1f, 0.5f } },
        { 0.05, 1.0, { 0.0f, static_cast<float>(0.2f * 0.15), 0.15f } },
        { std::numeric_limits<double>::quiet_NaN(), 1.0, { 0.0f, static_cast<float>(0.2f * 0.15), 0.15f } },
        { 1.7, 1.0, { 0.0f, 0.2f, 1.0f } },
        { 1.7, 2.0, { 0.0f, static_cast<float>(0.2f * 1.7), 1.7f } },
        // A ceiling below the minimum wins over it.
        { 0.5, 0.1, { 0.0f, static_cast<float>(0.2f * 0.1), 0.1f } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.factor << " under " << c.ceiling);
        EXPECT_EQ(SoftwareDimmer::scale(table, c.factor, c.ceiling), c.scaled);
    }
    EXPECT_TRUE(SoftwareDimmer::scale({}, 0.5, 1.0).empty());
}

TEST(SoftwareDimmer, WorksOnTheProcessState)
{
    // Static because the process-wide GammaState stays bound to these tables after the test has
    // returned.
    static SimulatedGammaTables tables;
    constexpr std::uint32_t display = 41;
    tables.addDisplay(display, { { { 0.0f, 1.0f }, { 0.0f, 1.0f }, { 0.0f, 1.0f } } });
    GammaState::bindShared(tables);
    QTemporaryDir folder;
    const QString journal = folder.filePath(QStringLiteral("gamma-journal.json"));
    EXPECT_TRUE(SoftwareDimmer::recoverFromCrash(journal).empty());

    const SoftwareDimmer dimmer;
    // 0.05 is lifted to 0.15, and the journal holds the factor in force, not the one asked for.
    EXPECT_TRUE(dimmer.apply(0.05, display));
    EXPECT_EQ(tables.ramp(display)->red.back(), 0.15f);
    EXPECT_EQ(JournalFile::read(journal), (JournalFile::Factors { { display, 0.15 } }));

    dimmer.reset(display);
    EXPECT_EQ(tables.ramp(display)->red.back(), 1.0f);
    EXPECT_TRUE(JournalFile::read(journal).empty());

    EXPECT_TRUE(dimmer.apply(0.5, display));
    SoftwareDimmer::resetAll();
    EXPECT_EQ(tables.ramp(display)->red.back(), 1.0f);
    EXPECT_FALSE(GammaState::shared().appliedFactor(display));

    // Leaves the process state without a journal in a folder that is about to go.
    SoftwareDimmer::recoverFromCrash({});
}

} // namespace
} // namespace Lumivane
