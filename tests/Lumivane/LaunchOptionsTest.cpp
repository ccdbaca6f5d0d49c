/*
 * Checks the code that turns launch arguments, stored displays, login item results and menu
 * actions into plain values or text. The tests pass literals in and compare what comes back, so no
 * application has to run. The argument tests share one helper that builds the list, and the larger
 * tables name the row under test through SCOPED_TRACE, so a failure points at its input. Rows are
 * independent of each other and can be added or reordered freely, except in the application menu,
 * where positions matter.
 */
#include "Lumivane/LaunchOptions.h"

#include "Lumivane/AppCommand.h"
#include "Lumivane/LaunchReport.h"

#include <gtest/gtest.h>

namespace Lumivane {
namespace {

// Builds a list shaped like a real command line, with the program's path first and the given
// arguments after it.
QStringList arguments(std::initializer_list<const char*> given)
{
    QStringList list { QStringLiteral("/usr/bin/lumivane") };
    for (const char* argument : given)
        list.append(QString::fromUtf8(argument));
    return list;
}

// A name matches only as a whole argument and in its exact case, so "--report-text=a" and
// "--Report-Text" yield nothing. Whatever follows the name is its value, even "--report", and the
// first of two occurrences wins: "a" before "b". An empty value counts as none.
TEST(LaunchOptionsTest, AValueIsTheNextArgumentWhenThereIsOneAndItIsNotEmpty)
{
    struct Case
    {
        // An initializer_list only refers to its array. Brace-initialising this aggregate keeps
        // the array alive as long as the table; giving Case a constructor that takes the list
        // would leave it dangling.
        std::initializer_list<const char*> given;
        std::optional<QString> expected;
    };
    const Case cases[] {
        { { "--report-text", "hello" }, QStringLiteral("hello") },
        { { "--report-text" }, std::nullopt },
        { { "--report-text", "" }, std::nullopt },
        { { "--report-text", "--report" }, QStringLiteral("--report") },
        { { "--report-text", "a", "--report-text", "b" }, QStringLiteral("a") },
        { { "--Report-Text", "a" }, std::nullopt },
        { { "--report-text=a" }, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(arguments(c.given).join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(LaunchOptions::value(arguments(c.given), QStringLiteral("--report-text")), c.expected);
    }
}

TEST(LaunchOptionsTest, SwitchTable)
{
    struct Case
    {
        std::initializer_list<const char*> given;
        // Edits a default LaunchOptions into the expected one, so a row names only the fields its
        // arguments change.
        std::function<void(LaunchOptions&)> expect;
    };
    // The fallbacks differ by option. An unknown or missing --menu-keys style leaves the default,
    // while --open-settings falls back to the general pane and --show-welcome to an empty page.
    // Any --appearance value here other than the exact "dark" gives false, even "DARK", but no
    // value at all leaves the default. --off makes --login-item false although it stands before
    // it.
    const Case cases[] {
        { {}, [](LaunchOptions&) {} },
        { { "--review-hardware" }, [](LaunchOptions& o) { o.reviewHardware = true; } },
        { { "--settings-scroll", "--keys" },
            [](LaunchOptions& o) { o.settingsScroll = QStringLiteral("--keys"); } },
        { { "--settings-scroll" }, [](LaunchOptions&) {} },
        { { "--login-item" }, [](LaunchOptions& o) { o.loginItem = true; } },
        { { "--off", "--login-item" }, [](LaunchOptions& o) { o.loginItem = false; } },
        { { "--menu-keys", "caps" }, [](LaunchOptions& o) { o.menuKeys = MenuKeysStyle::Caps; } },
        { { "--menu-keys", "spaced" }, [](LaunchOptions& o) { o.menuKeys = MenuKeysStyle::Spaced; } },
        { { "--menu-keys", "Caps" }, [](LaunchOptions&) {} },
        { { "--menu-keys", "fancy" }, [](LaunchOptions&) {} },
        { { "--menu-keys" }, [](LaunchOptions&) {} },
        { { "--appearance", "dark" }, [](LaunchOptions& o) { o.darkAppearance = true; } },
        { { "--appearance", "DARK" }, [](LaunchOptions& o) { o.darkAppearance = false; } },
        { { "--appearance", "light" }, [](LaunchOptions& o) { o.darkAppearance = false; } },
        { { "--appearance" }, [](LaunchOptions&) {} },
        { { "--reset-gamma" }, [](LaunchOptions& o) { o.resetGamma = true; } },
        { { "--open-settings", "log" }, [](LaunchOptions& o) { o.openSettings = SettingsPane::log; } },
        { { "--open-settings" }, [](LaunchOptions& o) { o.openSettings = SettingsPane::general; } },
        { { "--open-settings", "Log" }, [](LaunchOptions& o) { o.openSettings = SettingsPane::general; } },
        { { "--report" }, [](LaunchOptions& o) { o.report = true; } },
        { { "--preview-update-window", "--preview-notes", "/tmp/n.md" },
            [](LaunchOptions& o) {
                // "--preview-notes" is not taken as the window's value, so the window falls back
                // to "found" and the notes keep their own path. --settings-scroll differs: it
                // accepts "--keys" as its value.
                o.previewUpdateWindow = QStringLiteral("found");
                o.previewNotes = QStringLiteral("/tmp/n.md");
            } },
        { { "--preview-update-window", "downloading" },
            [](LaunchOptions& o) { o.previewUpdateWindow = QStringLiteral("downloading"); } },
        { { "--preview-update-window" },
            [](LaunchOptions& o) { o.previewUpdateWindow = QStringLiteral("found"); } },
        { { "--menu-input-open", "--open-menu" },
            [](LaunchOptions& o) {
                // Neither switch takes the other as a value, so both are set.
                o.menuInputOpen = true;
                o.openMenu = true;
            } },
        { { "--report-sent", "--report-emailed", "--report-failed" },
            [](LaunchOptions& o) {
                // The three outcomes do not exclude each other; each switch sets its own field.
                o.reportSent = true;
                o.reportEmailed = true;
                o.reportFailed = true;
            } },
        { { "--preview-update-available", "2.0" },
            [](LaunchOptions& o) { o.previewUpdateAvailable = QStringLiteral("2.0"); } },
        { { "--show-welcome", "permission" },
            [](LaunchOptions& o) { o.showWelcome = WelcomePage::permission; } },
        { { "--show-welcome" }, [](LaunchOptions& o) { o.showWelcome = std::optional<WelcomePage>(); } },
        { { "--show-welcome", "nowhere" },
            [](LaunchOptions& o) { o.showWelcome = std::optional<WelcomePage>(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(arguments(c.given).join(QLatin1Char(' ')).toStdString());
        // Starting from the defaults means a switch that also changes an unrelated compared field
        // fails its row.
        LaunchOptions expected;
        c.expect(expected);
        EXPECT_EQ(LaunchOptions::parse(arguments(c.given)), expected);
    }
}

TEST(LaunchReportTest, StoredDisplays)
{
    std::map<QString, DisplaySettings> displays;
    // With no displays both fields are still present: a count of 0 and empty rows.
    EXPECT_EQ(LaunchReport::storedDisplays(displays),
        (FlightRecorder::Fields {
            { QStringLiteral("count"), QStringLiteral("0") }, { QStringLiteral("rows"), {} } }));

    DisplaySettings b;
    b.brightness = 0.5;
    b.allowSoftwareDimming = true;
    DisplaySettings c;
    // Chosen to show rounding to two decimals: 0.126 must read 0.13, where cutting it off would
    // give 0.12.
    c.brightness = 0.126;
    c.excluded = true;
    c.allowSoftwareDimming = true;
    // Listed as B, A, C on purpose: std::map orders by key, so the rows come out as A, B, C.
    displays = { { QStringLiteral("B"), b }, { QStringLiteral("A"), DisplaySettings() },
        { QStringLiteral("C"), c } };
    const FlightRecorder::Fields fields = LaunchReport::storedDisplays(displays);
    EXPECT_EQ(fields.value(QStringLiteral("count")), QStringLiteral("3"));
    // A display with default settings is its name alone. Brightness comes next when set, then
    // software-dimming before excluded, whatever order the fields were assigned in.
    EXPECT_EQ(fields.value(QStringLiteral("rows")),
        QStringLiteral("A | B b:0.50 software-dimming | C b:0.13 software-dimming excluded"));
}

TEST(LaunchReportTest, Texts)
{
    // One display takes "display was"; two take "displays were".
    EXPECT_EQ(LaunchReport::gammaRecovered(QStringLiteral("Lumivane"), 1),
        QStringLiteral("Lumivane closed while 1 display was dimmed in software. Put back."));
    EXPECT_EQ(LaunchReport::gammaRecovered(QStringLiteral("Lumivane"), 2),
        QStringLiteral("Lumivane closed while 2 displays were dimmed in software. Put back."));
    EXPECT_EQ(LaunchReport::loginItemLine(false, std::nullopt, LoginItem::Status::disabled),
        QStringLiteral("login item set to false; status is now disabled"));
    // The requested value and the resulting status are reported separately, since the system can
    // block an item that was set to true.
    EXPECT_EQ(LaunchReport::loginItemLine(true, std::nullopt, LoginItem::Status::blockedBySystem),
        QStringLiteral("login item set to true; status is now blockedBySystem"));
    // An error replaces the whole line: neither the requested value nor the status appears.
    EXPECT_EQ(
        LaunchReport::loginItemLine(true, QStringLiteral("no autostart folder"), LoginItem::Status::disabled),
        QStringLiteral("login item refused: no autostart folder"));
}

TEST(AppCommandTest, MenuActionTable)
{
    using Does = AppCommand::Does;
    // openAbout and openUpdates lead to the same pane. A plain openSettings carries no pane, which
    // is distinct from asking for the general one.
    const std::pair<MenuAction, AppCommand> table[] {
        { MenuAction::openAbout, { Does::openSettings, SettingsPane::about } },
        { MenuAction::openSettings, { Does::openSettings, std::nullopt } },
        { MenuAction::openLog, { Does::openSettings, SettingsPane::log } },
        { MenuAction::openWelcome, { Does::openWelcome, std::nullopt } },
        { MenuAction::openUpdates, { Does::openSettings, SettingsPane::about } },
        { MenuAction::reportProblem, { Does::reportProblem, std::nullopt } },
        { MenuAction::openDisplays, { Does::openSettings, SettingsPane::displays } },
        { MenuAction::openWebsite, { Does::openWebsite, std::nullopt } },
        { MenuAction::openPresets, { Does::openSettings, SettingsPane::presets } },
        { MenuAction::openSound, { Does::openSettings, SettingsPane::sound } },
        { MenuAction::quit, { Does::quit, std::nullopt } },
    };
    for (const auto& [action, command] : table) {
        // The enum is traced as its number, which identifies the failing row.
        SCOPED_TRACE(static_cast<int>(action));
        EXPECT_EQ(commandFor(action), command);
    }
}

TEST(AppCommandTest, ApplicationMenu)
{
    const QList<AppMenuItem> menu = applicationMenu(QStringLiteral("Lumivane"));
    QStringList lines;
    // Flattens each item to "divider title|shortcut", so one comparison covers order, dividers,
    // titles and shortcuts. "-- Welcome & Permissions…|" has a divider before it and no shortcut.
    for (const AppMenuItem& item : menu)
        lines.append((item.dividerBefore ? QStringLiteral("-- ") : QString()) + item.title + QLatin1Char('|')
            + item.shortcut);
    EXPECT_EQ(lines,
        (QStringList { QStringLiteral("About Lumivane|"), QStringLiteral("Settings\u2026|Ctrl+,"),
            QStringLiteral("Check Displays Again|Ctrl+R"), QStringLiteral("-- Welcome & Permissions\u2026|"),
            QStringLiteral("Activity Log|Ctrl+L"), QStringLiteral("Report a Problem\u2026|"),
            QStringLiteral("Lumivane Website|") }));
    // The lines above leave out the commands, so two are checked by position: 2 is Check Displays
    // Again and 4 is Activity Log. Inserting an item before them shifts both.
    EXPECT_EQ(menu.at(2).command.does, AppCommand::Does::recheckDisplays);
    EXPECT_EQ(menu.at(4).command, (AppCommand { AppCommand::Does::openSettings, SettingsPane::log }));
}

TEST(SettingsPaneTest, RawValuesRoundTripExactly)
{
    for (const char* name :
        { "general", "displays", "sound", "keys", "presets", "schedules", "log", "about" }) {
        const auto pane = settingsPane(QString::fromLatin1(name));
        // Fatal, because the next line dereferences the optional.
        ASSERT_TRUE(pane) << name;
        EXPECT_EQ(rawValue(*pane), QString::fromLatin1(name));
    }
    // Names match by exact case, including the inner capital of "tryIt".
    EXPECT_EQ(settingsPane(QStringLiteral("Keys")), std::nullopt);
    EXPECT_EQ(welcomePage(QStringLiteral("tryIt")), WelcomePage::tryIt);
    EXPECT_EQ(welcomePage(QStringLiteral("tryit")), std::nullopt);
}

} // namespace
} // namespace Lumivane
