/*
 * Checks the panel's plain rules, which take values and return values with no window or model
 * involved. PanelHeight turns the screen's height, and optionally the height of the other
 * sections, into the most the scrolling list may take. PanelNotices turns a set of facts into the
 * warning rows, the update row, the decision to read the grant again, and the lines between cards.
 */
#include "Panel/PanelHeight.h"
#include "Panel/PanelNotices.h"

#include <gtest/gtest.h>
#include <limits>

using namespace Lumivane;

TEST(PanelHeightTest, ScrollMaximum)
{
    // The results fit the available height less 470, but never under 220: 691 gives 221, 690 gives
    // exactly 220, and 600 would give 130 and is raised to 220. A height that is not a number gets
    // the least value, and an absent one gets 330.
    const QList<std::pair<std::optional<double>, double>> cases {
        { 900, 430 },
        { 600, 220 },
        { 690, 220 },
        { 691, 221 },
        { 0, 220 },
        { std::numeric_limits<double>::quiet_NaN(), 220 },
        { std::nullopt, 330 },
    };
    for (const auto& [available, maximum] : cases)
        EXPECT_DOUBLE_EQ(PanelHeight::scrollMaximum(available), maximum) << available.value_or(-1);
}

TEST(PanelHeightTest, ScrollMaximumBesideTheOtherSections)
{
    // The expected maximum is the smaller of the one-argument rule and the room the other sections
    // leave, but not below zero. For 1050 beside 560 the rule allows 580 and the room is 490, so
    // 490 wins; for 400 beside 500 the room is negative and the result is 0. With either number
    // unknown, the room is left out of it.
    struct Case
    {
        std::optional<double> available;
        double fixedHeight;
        double maximum;
    };
    const QList<Case> cases {
        { 900, 400, 430 }, // the screen's rule holds while the sections are small
        { 768, 470, 298 },
        { 768, 520, 248 }, // taller sections: the list gives way so the panel fits
        { 1050, 560, 490 },
        { 600, 500, 100 }, // below the usual least height, rather than past the screen
        { 400, 500, 0 },
        { std::nullopt, 500, 330 },
        { 900, std::numeric_limits<double>::quiet_NaN(), 430 },
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(PanelHeight::scrollMaximum(c.available, c.fixedHeight), c.maximum)
            << c.available.value_or(-1) << " beside " << c.fixedHeight;
}

TEST(PanelNoticesTest, Visibility)
{
    // The notices are listed by the command each row runs, in the order they are shown. The last
    // field is whether the grant should be read again every second.
    struct Case
    {
        const char* what;
        bool intercept;
        bool seenWelcome;
        bool granted;
        bool saveFails;
        QList<MenuCommand> notices;
        bool recheck;
    };
    // The second case keeps two rules apart: the welcome holds back the notice, but the rechecking
    // depends only on the keys being wanted and not yet granted.
    const QList<Case> cases {
        { "keys, welcome seen, no grant", true, true, false, false, { MenuCommand::openKeysSettings }, true },
        { "welcome not seen yet: no notice, still rechecked", true, false, false, false, {}, true },
        { "keys not taken", false, true, false, false, {}, false },
        { "granted", true, true, true, false, {}, false },
        { "failed save alone", false, false, true, true, { MenuCommand::revealSupportFolder }, false },
        { "both, grant first", true, true, false, true,
            { MenuCommand::openKeysSettings, MenuCommand::revealSupportFolder }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PanelNotices::Facts facts;
        facts.interceptMediaKeys = c.intercept;
        facts.hasSeenWelcome = c.seenWelcome;
        facts.keysGranted = c.granted;
        // Left unset, the problem gives no notice, so the other cases show the grant rule alone.
        if (c.saveFails)
            facts.saveProblem = QStringLiteral("Lumivane couldn't save your settings: disk full");
        QList<MenuCommand> commands;
        for (const PanelNotices::Row& row : PanelNotices::notices(facts)) {
            commands.append(row.command);
            EXPECT_TRUE(row.warn);
            EXPECT_FALSE(row.loud);
            EXPECT_EQ(row.symbol, "exclamationmark.triangle");
        }
        // Comparing whole lists checks the order too: with both problems, the grant comes before
        // the failed save.
        EXPECT_EQ(commands, c.notices);
        EXPECT_EQ(PanelNotices::recheckEverySecond(c.intercept, c.granted), c.recheck);
    }
}

TEST(PanelNoticesTest, SavingNoticeCarriesTheMessage)
{
    PanelNotices::Facts facts;
    // With the keys not wanted there is no grant notice, so the one row left must be the one about
    // saving.
    facts.interceptMediaKeys = false;
    facts.saveProblem = QStringLiteral("disk full");
    const QList<PanelNotices::Row> rows = PanelNotices::notices(facts);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].title, "Changes Aren't Being Saved");
    EXPECT_EQ(rows[0].subtitle, "disk full");
}

TEST(PanelNoticesTest, DamagedSettingsAreNamedWithTheFileKeptAside)
{
    PanelNotices::Facts facts;
    facts.interceptMediaKeys = false;
    // Only the file's name is given, and the subtitle repeats it so that the user can find it in
    // the folder the row's command reveals.
    facts.settingsKeptAs = QStringLiteral("settings.broken-2026-12-17T08-00-00Z.json");
    const QList<PanelNotices::Row> rows = PanelNotices::notices(facts);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].title, "Settings Were Damaged");
    EXPECT_EQ(rows[0].subtitle,
        "They start afresh; the old file is kept as settings.broken-2026-12-17T08-00-00Z.json.");
    EXPECT_EQ(rows[0].command, MenuCommand::revealSupportFolder);
    EXPECT_TRUE(rows[0].warn);
}

TEST(PanelNoticesTest, UpdateRow)
{
    PanelNotices::Facts facts;
    facts.updateTitle = QStringLiteral("v2.0 Available");
    facts.updateSubtitle = QStringLiteral("Click to learn more\u2026");
    // The title and subtitle are already set here, so it is the missing ability to update that
    // holds the row back.
    EXPECT_EQ(PanelNotices::updateRow(facts), std::nullopt)
        << "a copy that cannot update itself offers nothing";
    facts.canUpdate = true;
    const std::optional<PanelNotices::Row> row = PanelNotices::updateRow(facts);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->title, "v2.0 Available");
    EXPECT_TRUE(row->loud);
    EXPECT_FALSE(row->warn);
    EXPECT_EQ(row->command, MenuCommand::openUpdates);
    // Now the opposite: the copy can update, but with no title there is nothing to offer.
    facts.updateTitle.reset();
    EXPECT_EQ(PanelNotices::updateRow(facts), std::nullopt);
}

TEST(PanelNoticesTest, GrantCheckAnnouncesOnlyArrival)
{
    // The arguments are the earlier reading and the new one. The first result says that they
    // differ, the second that the change was to granted, so losing the grant gives true and false.
    EXPECT_EQ(PanelNotices::checkGrant(false, false), (PanelNotices::GrantCheck { false, false }));
    EXPECT_EQ(PanelNotices::checkGrant(false, true), (PanelNotices::GrantCheck { true, true }));
    EXPECT_EQ(PanelNotices::checkGrant(true, false), (PanelNotices::GrantCheck { true, false }));
    EXPECT_EQ(PanelNotices::checkGrant(true, true), (PanelNotices::GrantCheck { false, false }));
}

TEST(PanelNoticesTest, RulesBetweenCards)
{
    // The arguments are a card's index and the number of cards. A line goes between cards and not
    // after the last: of three cards, 0 and 1 have one and 2 does not.
    EXPECT_FALSE(PanelNotices::ruleAfterCard(0, 1));
    EXPECT_TRUE(PanelNotices::ruleAfterCard(0, 3));
    EXPECT_TRUE(PanelNotices::ruleAfterCard(1, 3));
    EXPECT_FALSE(PanelNotices::ruleAfterCard(2, 3));
}
