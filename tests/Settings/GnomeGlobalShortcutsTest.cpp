/*
 * Checks how GNOME's keyboard shortcuts are read: accelerator text turned into stored key
 * combinations, the list of enabled shortcuts, and the answer to what a given combination is used
 * for. The first test is plain text conversion and needs no settings. The other two share a
 * fixture that compiles schemas of its own, writes a user's changes beside them and points GIO at
 * both through the environment before the first question is asked. Their expected results follow
 * from those two texts, so a change to either text has to be carried into the tests. Where the
 * schemas cannot be compiled, these two are skipped.
 */
#include "Settings/GnomeGlobalShortcuts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>
#include <vector>

namespace Lumivane {
namespace {

// The stored form calls its modifiers option and command; these names let the tables below speak
// of Alt and Super as the accelerators do.
constexpr std::uint64_t ctrl = KeyCombo::control;
constexpr std::uint64_t alt = KeyCombo::option;
constexpr std::uint64_t super = KeyCombo::command;
constexpr std::uint64_t shift = KeyCombo::shift;

// Modifiers may be written in several ways and in either case: Primary, Control, Ctrl and Ctl all
// give ctrl, while Mod1 is Alt and Mod4 is Super. A capital letter does not add Shift: "<Super>A"
// is key 0 with Super alone. A modifier that cannot be stored voids the whole accelerator instead
// of being dropped, or "<Hyper>x" would be taken for a plain x. Modifiers must come before the
// key, so "<Super>d<Alt>" gives nothing.
TEST(GnomeGlobalShortcutsTest, AcceleratorsBecomeStoredCombinations)
{
    const struct
    {
        const char* accelerator;
        std::optional<KeyCombo> combo;
    } cases[] = {
        { "<Super><Alt>d", KeyCombo(2, super | alt) },
        { "<Primary><Shift>Escape", KeyCombo(53, ctrl | shift) },
        { "<Control><Alt>Delete", KeyCombo(117, ctrl | alt) },
        { "<Mod4>l", KeyCombo(37, super) },
        { "<Ctrl>F5", KeyCombo(96, ctrl) },
        { "<Ctl><Mod1>Tab", KeyCombo(48, ctrl | alt) },
        { "<Alt>space", KeyCombo(49, alt) },
        { "<Super>Left", KeyCombo(123, super) },
        { "<shift><ALT>D", KeyCombo(2, shift | alt) },
        { "<Super>A", KeyCombo(0, super) },
        // Key names in another case than the key symbol's own.
        { "<Alt>f4", KeyCombo(118, alt) },
        { "<Super>ESCAPE", KeyCombo(53, super) },
        { " <Alt>grave ", KeyCombo(50, alt) },
        { "q", KeyCombo(12, 0) },
        // Modifiers and keys the stored form has no place for, and text that is no accelerator.
        { "<Hyper>x", std::nullopt },
        { "<Release>x", std::nullopt },
        { "<Super>Print", std::nullopt },
        { "<Super>Above_Tab", std::nullopt },
        { "<Super>", std::nullopt },
        { "<Super", std::nullopt },
        { "<Super>d<Alt>", std::nullopt },
        { "disabled", std::nullopt },
        { "", std::nullopt },
    };
    // The raw text goes into the failure message, since it is what tells one row of the table from
    // another.
    for (const auto& c : cases)
        EXPECT_EQ(GnomeGlobalShortcuts::combo(QString::fromUtf8(c.accelerator)), c.combo) << c.accelerator;
}

// Keybinding schemas of the test's own, compiled into a temporary folder, and the user's changes to them
// in a settings key file there. GIO reads where its schemas and settings are once per process, so the
// environment is set before anything in this program asks it.
class GnomeSettingsFixture : public ::testing::Test
{
protected:
    // Runs once, before the fixture's first test. Each early return leaves `compiled` false and
    // the environment untouched, which makes SetUp() skip the tests.
    static void SetUpTestSuite()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("glib-compile-schemas")).isEmpty())
            return;
        folder = std::make_unique<QTemporaryDir>();
        const QDir root(folder->path());
        // "data" stays empty: it is there only to be named as the place for installed data, so
        // that no schema is found in it. mkpath() also makes the folders in between.
        for (const char* sub : { "schemas", "config/glib-2.0/settings", "data" })
            root.mkpath(QString::fromLatin1(sub));
        write(root.filePath(QStringLiteral("schemas/keybindings.gschema.xml")), schemas);
        QProcess compile;
        compile.start(QStringLiteral("glib-compile-schemas"), { root.filePath(QStringLiteral("schemas")) });
        // waitForFinished() is false both when ten seconds run out and when the program could not
        // be started, so the exit code is read only after a real finish.
        if (!compile.waitForFinished(10000) || compile.exitCode() != 0)
            return;
        // The keyfile backend looks for glib-2.0/settings/keyfile below XDG_CONFIG_HOME, so this
        // path has to agree with the variable set below.
        write(root.filePath(QStringLiteral("config/glib-2.0/settings/keyfile")), changes);
        // Saved before the first qputenv(). Whether a variable was set is kept apart from its
        // value, because qgetenv() returns an empty array both for an unset variable and for an
        // empty one.
        for (const char* name : changed)
            saved.emplace_back(name, qEnvironmentVariableIsSet(name), qgetenv(name));
        qputenv("GSETTINGS_SCHEMA_DIR", root.filePath(QStringLiteral("schemas")).toUtf8());
        qputenv("GSETTINGS_BACKEND", "keyfile");
        qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toUtf8());
        // No installed schema is seen beside the test's own.
        qputenv("XDG_DATA_DIRS", root.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toUtf8());
        // Set last, so that it is true only when the schemas, the changes and the environment are
        // all in place.
        compiled = true;
    }

    // The other tests of the program see the environment they started with; GIO keeps what it read.
    static void TearDownTestSuite()
    {
        // After an early return from SetUpTestSuite() nothing was saved, so nothing is touched
        // here. A variable that was not set before is removed again and not left empty.
        for (const auto& [name, wasSet, value] : saved) {
            if (wasSet)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
        saved.clear();
        folder.reset();
    }

    // GTEST_SKIP() in SetUp() keeps the test's body from running, so a machine without the GLib
    // tools reports a skip and not a failure.
    void SetUp() override
    {
        if (!compiled)
            GTEST_SKIP() << "glib-compile-schemas is not installed or failed";
    }

    static void write(const QString& path, const char* text)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    }

    // Each key stands for a case. "minimize" has no accelerators and "show-desktop" only an empty
    // one; "switch-applications" has two, which must give two entries; "activate-window-menu" has
    // one that cannot be stored before one that can. "toggle-tiled-left" has no summary, so its
    // key name has to serve. The media keys mix lists, single strings and a number. The last
    // schema has no path of its own: it is opened once for each path listed under
    // "custom-keybindings". Angle brackets are escaped because the text is XML.
    static constexpr const char* schemas = R"(<schemalist>
  <schema id="org.gnome.desktop.wm.keybindings" path="/org/gnome/desktop/wm/keybindings/">
    <key name="close" type="as"><default>['&lt;Alt&gt;F4']</default><summary>Close window</summary></key>
    <key name="panel-run-dialog" type="as">
      <default>['&lt;Alt&gt;F2']</default><summary>Show the run command prompt</summary></key>
    <key name="minimize" type="as"><default>[]</default><summary>Hide window</summary></key>
    <key name="show-desktop" type="as"><default>['']</default><summary>Hide all normal windows</summary></key>
    <key name="switch-applications" type="as">
      <default>['&lt;Super&gt;Tab', '&lt;Alt&gt;Tab']</default><summary>Switch applications</summary></key>
    <key name="activate-window-menu" type="as">
      <default>['&lt;Hyper&gt;x', '&lt;Alt&gt;space']</default><summary>Activate the window menu</summary></key>
  </schema>
  <schema id="org.gnome.mutter.keybindings" path="/org/gnome/mutter/keybindings/">
    <key name="toggle-tiled-left" type="as"><default>['&lt;Super&gt;Left']</default></key>
  </schema>
  <schema id="org.gnome.settings-daemon.plugins.media-keys" path="/org/gnome/settings-daemon/plugins/media-keys/">
    <key name="screensaver" type="as"><default>['&lt;Super&gt;l']</default><summary>Lock screen</summary></key>
    <key name="help" type="s"><default>''</default><summary>Launch help browser</summary></key>
    <key name="www" type="s"><default>'&lt;Super&gt;w'</default><summary>Launch web browser</summary></key>
    <key name="volume-step" type="i"><default>6</default><summary>Volume step</summary></key>
    <key name="custom-keybindings" type="as"><default>[]</default><summary>Custom keybindings</summary></key>
  </schema>
  <schema id="org.gnome.settings-daemon.plugins.media-keys.custom-keybinding">
    <key name="name" type="s"><default>''</default><summary>Name</summary></key>
    <key name="command" type="s"><default>''</default><summary>Command</summary></key>
    <key name="binding" type="s"><default>''</default><summary>Binding</summary></key>
  </schema>
</schemalist>
)";

    // The user switched the run prompt off, moved the web browser and made two shortcuts of their own, one
    // without keys; a listed path that is no path is passed over.
    static constexpr const char* changes = R"([org/gnome/desktop/wm/keybindings]
panel-run-dialog=['disabled']

[org/gnome/settings-daemon/plugins/media-keys]
www='<Primary><Shift>w'
custom-keybindings=['/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/', 'not-a-path', '/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom1/']

[org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0]
name='Toggle dark theme'
command='lumivane --toggle'
binding='<Super><Alt>d'

[org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom1]
name='Nothing yet'
binding=''
)";

    // Has to name each variable that SetUpTestSuite() sets; one left out would keep its test value
    // for the rest of the program.
    static constexpr const char* changed[] { "GSETTINGS_SCHEMA_DIR", "GSETTINGS_BACKEND", "XDG_CONFIG_HOME",
        "XDG_DATA_DIRS", "XDG_DATA_HOME" };
    // Name, whether it was set, and its old value. The names point into `changed`, whose strings
    // last as long as the program.
    static inline std::vector<std::tuple<const char*, bool, QByteArray>> saved;
    // Static because the whole suite shares one folder: GIO goes on using the paths it read first,
    // so a new folder for each test would not be seen.
    static inline std::unique_ptr<QTemporaryDir> folder;
    static inline bool compiled = false;
};

TEST_F(GnomeSettingsFixture, OnlyEnabledShortcutsAreReadWithTheirDesktopWords)
{
    EXPECT_TRUE(GnomeGlobalShortcuts::isInstalled());
    std::vector<std::pair<QString, QString>> read;
    // Reduced to the shown keys and the action, which are easy to read in a failure. The shown
    // order of modifiers is fixed and not the accelerator's: "<Super><Alt>d" reads Alt+Super+D.
    for (const GnomeGlobalShortcuts::Entry& entry : GnomeGlobalShortcuts::entries())
        read.emplace_back(entry.combo.display(), entry.action);
    using P = std::pair<QString, QString>;
    // The matcher ignores the order but allows no extra entry, so it also proves what is left out:
    // the run prompt that was switched off, the keys with no accelerator, the volume step and the
    // custom shortcut without keys. The web browser appears once, with the user's Ctrl+Shift+W in
    // place of the default Super+W.
    EXPECT_THAT(read,
        ::testing::UnorderedElementsAre(P(QStringLiteral("Alt+F4"), QStringLiteral("Close window")),
            P(QStringLiteral("Super+\u21E5"), QStringLiteral("Switch applications")),
            P(QStringLiteral("Alt+\u21E5"), QStringLiteral("Switch applications")),
            P(QStringLiteral("Alt+Space"), QStringLiteral("Activate the window menu")),
            P(QStringLiteral("Super+\u2190"), QStringLiteral("toggle-tiled-left")),
            P(QStringLiteral("Super+L"), QStringLiteral("Lock screen")),
            P(QStringLiteral("Ctrl+Shift+W"), QStringLiteral("Launch web browser")),
            P(QStringLiteral("Alt+Super+D"), QStringLiteral("Toggle dark theme"))));
}

TEST_F(GnomeSettingsFixture, AUseNamesTheDesktopAndWhatTheShortcutDoes)
{
    const struct
    {
        KeyCombo combo;
        // Null means that no use may be reported for the combination.
        const char* action;
    } cases[] = {
        { KeyCombo(2, super | alt), "Toggle dark theme" },
        { KeyCombo(37, super), "Lock screen" },
        { KeyCombo(118, alt), "Close window" },
        // Switched off, moved away from its default, without keys, or never bound.
        { KeyCombo(120, alt), nullptr },
        { KeyCombo(13, super), nullptr },
        { KeyCombo(1, ctrl | alt), nullptr },
    };
    for (const auto& c : cases) {
        const std::optional<ShortcutConflict::DesktopUse> use = GnomeGlobalShortcuts::use(c.combo);
        // Compares presence first and stops the test on a mismatch, so wherever a use is found
        // below, the row has an action to compare it with.
        ASSERT_EQ(use.has_value(), c.action != nullptr) << c.combo.display().toStdString();
        if (use) {
            EXPECT_EQ(use->desktop, QStringLiteral("GNOME"));
            EXPECT_EQ(use->action, QString::fromUtf8(c.action));
        }
    }
}

} // namespace
} // namespace Lumivane
