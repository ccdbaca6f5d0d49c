/*
 * Tests the menu rows as plain data: the panel's footer, the shorter tray menu, and the line that
 * reports a display check. MenuFooter::entries builds the panel's rows from the dark-mode switch,
 * its key combination and a standing, which supplies the lines under two of the rows.
 * DisplayCheck::tally counts display rows into a Found, and DisplayCheck::note words it. The
 * expected lists also fix the order of rows and dividers.
 */
#include "Panel/MenuFooter.h"

#include "LumivaneCore/Branding.h"
#include "LumivaneCore/KeyCombo.h"
#include "Panel/DisplayCheck.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace Lumivane;

namespace {

// Control-Option-Command-D.
const KeyCombo darkModeKeys(2, KeyCombo::control | KeyCombo::option | KeyCombo::command);

// The expected fields of one row. An empty optional in the list of rows stands for a divider.
struct Row
{
    QString title;
    MenuCommand command;
    bool closesPanel;
    QString shortcut;
    QStringList keys;
};

} // namespace

TEST(MenuFooterTest, DispatchTable)
{
    const QString product = Branding::productName();
    // The About row carries the version in shortcut, while real key caps go in keys. The caps use
    // the desktop's names: control, option and command become Ctrl, Alt and Super. Checking
    // displays, toggling dark mode and quitting leave closesPanel false.
    const QList<std::optional<Row>> expected {
        Row { "About " + product, MenuCommand::openAbout, true, "v" + Branding::version(), {} },
        std::nullopt,
        Row { QStringLiteral("Settings\u2026"), MenuCommand::openSettings, true, {}, { "Ctrl", "," } },
        Row { "Check Displays Again", MenuCommand::checkDisplaysAgain, false, {}, {} },
        Row { "Toggle Dark Mode", MenuCommand::toggleDarkMode, false, {}, { "Ctrl", "Alt", "Super", "D" } },
        std::nullopt,
        Row { QStringLiteral("Welcome & Permissions\u2026"), MenuCommand::openWelcome, true, {}, {} },
        Row { "Activity Log", MenuCommand::openLog, true, {}, {} },
        Row { QStringLiteral("Report a Problem\u2026"), MenuCommand::reportProblem, true, {}, {} },
        Row { product + " Website", MenuCommand::openWebsite, true, {}, {} },
        std::nullopt,
        Row { "Quit " + product, MenuCommand::quit, false, {}, { "Ctrl", "Q" } },
    };
    const QList<MenuFooter::Entry> entries = MenuFooter::entries(true, darkModeKeys);
    ASSERT_EQ(entries.size(), expected.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Adds the row's index to failure messages, which would otherwise not say which row
        // differs.
        SCOPED_TRACE(i);
        const MenuFooter::Entry& entry = entries[i];
        // This must stop the test: if a row stood where a divider is expected, the lines below
        // would read through an empty optional.
        ASSERT_EQ(entry.isDivider, !expected[i].has_value());
        if (entry.isDivider)
            continue;
        EXPECT_EQ(entry.title, expected[i]->title);
        EXPECT_EQ(entry.command, expected[i]->command);
        EXPECT_EQ(entry.closesPanel, expected[i]->closesPanel);
        EXPECT_EQ(entry.shortcut, expected[i]->shortcut);
        EXPECT_EQ(entry.keys, expected[i]->keys);
        EXPECT_FALSE(entry.symbol.isEmpty());
    }
}

TEST(MenuFooterTest, DarkModeKeysFollowTheSwitch)
{
    // With the switch off the row stays, so dark mode can still be toggled by a click; only the
    // key caps go.
    const QList<MenuFooter::Entry> entries = MenuFooter::entries(false, darkModeKeys);
    const auto row = std::find_if(entries.begin(), entries.end(),
        [](const MenuFooter::Entry& entry) { return entry.command == MenuCommand::toggleDarkMode; });
    // Stops before the iterator is used, since the end must not be dereferenced.
    ASSERT_NE(row, entries.end());
    EXPECT_TRUE(row->keys.isEmpty());
    EXPECT_TRUE(row->shortcut.isEmpty());
}

TEST(MenuFooterTest, RowsSayHowTheirCommandStands)
{
    struct Case
    {
        MenuFooter::Standing standing;
        QString checkLine;
        QString darkModeLine;
    };
    // The standing holds the check's line and whether dark mode can be toggled. The default gives
    // no lines, so dark mode counts as available unless the caller says otherwise.
    const QList<Case> cases {
        { {}, {}, {} },
        { { QStringLiteral("Checking\u2026"), true }, QStringLiteral("Checking\u2026"), {} },
        { { QStringLiteral("Found 2 displays"), false }, QStringLiteral("Found 2 displays"),
            MenuFooter::darkModeUnavailable() },
    };
    for (const Case& c : cases) {
        QMap<MenuCommand, QString> lines;
        for (const MenuFooter::Entry& entry : MenuFooter::entries(true, darkModeKeys, c.standing))
            if (!entry.isDivider)
                lines.insert(entry.command, entry.subtitle);
        // take removes the row from the map, so the loop below sees only the rows that should have
        // no line.
        EXPECT_EQ(lines.take(MenuCommand::checkDisplaysAgain), c.checkLine);
        EXPECT_EQ(lines.take(MenuCommand::toggleDarkMode), c.darkModeLine);
        // No other row has a line.
        for (const QString& line : std::as_const(lines))
            EXPECT_EQ(line, QString());
    }
}

TEST(DisplayCheckTest, SaysThatTheCheckRunsThenWhatItFound)
{
    using Found = DisplayCheck::Found;
    struct Case
    {
        bool running;
        std::optional<Found> found;
        QString expected;
    };
    // A running check hides an earlier result: { 2, 1 } still reads as checking. If nothing
    // answers but something is unreachable, the sentence is built from the unreachable count
    // alone, so { 0, 1 } doesn't begin with no displays found. Each count picks its own singular
    // or plural.
    const QList<Case> cases {
        { false, std::nullopt, {} },
        { true, std::nullopt, QStringLiteral("Checking\u2026") },
        { true, Found { 2, 1 }, QStringLiteral("Checking\u2026") },
        { false, Found { 0, 0 }, QStringLiteral("Found no displays") },
        { false, Found { 1, 0 }, QStringLiteral("Found 1 display") },
        { false, Found { 3, 0 }, QStringLiteral("Found 3 displays") },
        // One that cannot be reached is not counted as found, but said.
        { false, Found { 3, 1 }, QStringLiteral("Found 3 displays, 1 can't be reached") },
        { false, Found { 1, 2 }, QStringLiteral("Found 1 display, 2 can't be reached") },
        { false, Found { 0, 1 }, QStringLiteral("1 display can't be reached") },
        { false, Found { 0, 2 }, QStringLiteral("2 displays can't be reached") },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayCheck::note(c.running, c.found), c.expected)
            << c.running << " " << (c.found ? c.found->answering : -1) << " "
            << (c.found ? c.found->unreachable : -1);
    }
}

TEST(DisplayCheckTest, CountsOnlyTheDisplaysWhoseLevelsCanBeSet)
{
    // Sets only the capability, the one field that differs between these rows.
    const auto row = [](Capability capability) {
        DisplayRow made;
        made.capability = std::move(capability);
        return made;
    };
    struct Case
    {
        std::vector<DisplayRow> rows;
        DisplayCheck::Found expected;
    };
    // Write-only and built-in displays count as answering, next to full ones. Disabled DDC, sleep,
    // missing access and no reply all add to the other count, so the last case gives 1 and 4. The
    // two counts add up to the number of rows in each case.
    const QList<Case> cases {
        { {}, { 0, 0 } },
        { { row(Capability::full()), row(Capability::writeOnly()), row(Capability::builtIn()) }, { 3, 0 } },
        { { row(Capability::full()), row(Capability::ddcDisabled(QStringLiteral("Dell"), 0x10AC)),
              row(Capability::asleep()), row(Capability::noAccess()),
              row(Capability::unreachable(QStringLiteral("no reply"))) },
            { 1, 4 } },
    };
    for (const Case& c : cases) {
        const DisplayCheck::Found found = DisplayCheck::tally(c.rows);
        EXPECT_EQ(found.answering, c.expected.answering) << c.rows.size();
        EXPECT_EQ(found.unreachable, c.expected.unreachable) << c.rows.size();
    }
}

TEST(MenuFooterTest, TrayMenu)
{
    const QString product = Branding::productName();
    // Unlike the panel's list, this one has no dark-mode row, and its first divider comes after
    // the display check instead of after About. That makes 10 entries to the panel's 12.
    const QList<std::pair<QString, std::optional<MenuCommand>>> expected {
        { "About " + product, MenuCommand::openAbout },
        { QStringLiteral("Settings\u2026"), MenuCommand::openSettings },
        { "Check Displays Again", MenuCommand::checkDisplaysAgain },
        { {}, std::nullopt },
        { QStringLiteral("Welcome & Permissions\u2026"), MenuCommand::openWelcome },
        { "Activity Log", MenuCommand::openLog },
        { QStringLiteral("Report a Problem\u2026"), MenuCommand::reportProblem },
        { product + " Website", MenuCommand::openWebsite },
        { {}, std::nullopt },
        { "Quit " + product, MenuCommand::quit },
    };
    const QList<MenuFooter::Entry> menu = MenuFooter::trayMenu();
    ASSERT_EQ(menu.size(), expected.size());
    for (qsizetype i = 0; i < menu.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(menu[i].isDivider, !expected[i].second.has_value());
        // Dividers are compared too: their title has to be empty.
        EXPECT_EQ(menu[i].title, expected[i].first);
        if (expected[i].second) {
            EXPECT_EQ(menu[i].command, *expected[i].second);
        }
    }
    // The tray host shows the menu and keeps the keys pressed in it: it shows no shortcut.
    for (const MenuFooter::Entry& entry : menu) {
        // This covers the About row as well, so the version the panel shows there is absent from
        // the tray.
        EXPECT_TRUE(entry.shortcut.isEmpty()) << entry.title.toStdString();
        EXPECT_TRUE(entry.keys.isEmpty()) << entry.title.toStdString();
    }
}

// The panel answers the caps of its own commands; the dark-mode caps are the desktop-wide shortcut's.
TEST(MenuFooterTest, ThePanelAnswersTheKeysItShowsForItsOwnCommands)
{
    for (const MenuFooter::Entry& entry : MenuFooter::entries(true, darkModeKeys)) {
        SCOPED_TRACE(entry.title.toStdString());
        // Dividers and rows without caps take this branch too. A sequence on the dark-mode row
        // would make the panel answer keys that already belong to the desktop-wide shortcut.
        if (entry.command == MenuCommand::toggleDarkMode || entry.keys.isEmpty())
            EXPECT_TRUE(entry.sequence.isEmpty());
        else
            EXPECT_EQ(entry.sequence, entry.keys.join(u'+'));
    }
}
