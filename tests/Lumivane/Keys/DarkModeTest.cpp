/*
 * Tests reading and switching dark mode, from the choice of a desktop's tool up to the toggle the
 * application uses. Switching runs a command line tool, tried with gsettings on a temporary key
 * file and with a shell script; reading asks the desktop portal, mocked on a private bus. The
 * toggle is tested over a simulated switch. Its outcome arrives later as a signal, so the test
 * waits for each one before it looks at the state.
 */
#include "Lumivane/Keys/DarkMode.h"

#include "Linux/PortalDarkModeSwitch.h"
#include "Lumivane/AppTestSupport.h"
#include "LumivaneCore/FlightRecorder.h"
#include "Simulated/SimulatedDarkModeSwitch.h"
#include "common/PrivateBus.h"
#include "common/RunUntil.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Lumivane;
using namespace std::chrono_literals;
using Tool = PortalDarkModeSwitch::Tool;

namespace {

TEST(PortalDarkModeSwitchTest, ToolByDesktop)
{
    // The value is a list separated by colons whose parts are compared whole: "Budgie:GNOME"
    // matches by its second part, "GNOME-Flashback-extra" does not match. Case does not matter, as
    // "gnome" shows, and "KDE:GNOME" goes to Plasma.
    const std::pair<const char*, Tool> cases[] = {
        { "GNOME", Tool::gsettings },
        { "ubuntu:GNOME", Tool::gsettings },
        { "gnome", Tool::gsettings },
        { "Budgie:GNOME", Tool::gsettings },
        { "Unity", Tool::gsettings },
        { "KDE", Tool::plasma },
        { "KDE:GNOME", Tool::plasma },
        { "XFCE", Tool::none },
        { "X-Cinnamon", Tool::none },
        { "", Tool::none },
        { ":::", Tool::none },
        { "GNOME-Flashback-extra", Tool::none },
    };
    for (const auto& [desktop, tool] : cases)
        EXPECT_EQ(PortalDarkModeSwitch::toolFor(QString::fromLatin1(desktop)), tool) << desktop;
}

// gsettings writing into a key file of a temporary folder, never the user's settings.
class GSettingsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty())
            GTEST_SKIP() << "gsettings is not installed";
        // This backend keeps settings in glib-2.0/settings/keyfile under XDG_CONFIG_HOME, so both
        // variables are needed to keep writes inside the temporary folder.
        environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.path());
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    }

    // Reads the value back through a separate gsettings process in the same environment, so it
    // sees what was stored and not what the switch remembers. gsettings prints strings with their
    // quotes, hence the inner quotes in the expectations. If it fails, the result matches none of
    // them.
    QString colorScheme()
    {
        QProcess get;
        get.setProcessEnvironment(environment);
        get.start(QStringLiteral("gsettings"),
            { QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                QStringLiteral("color-scheme") });
        get.waitForFinished(5000);
        return QString::fromUtf8(get.readAllStandardOutput()).trimmed();
    }

    // Copies the environment as it is at the time of the call, so it has to come after SetUp has
    // redirected the settings.
    PortalDarkModeSwitch::Options options(const QString& desktop)
    {
        PortalDarkModeSwitch::Options options;
        options.desktop = desktop;
        options.environment = environment;
        options.timeout = 5s;
        return options;
    }

    QTemporaryDir folder;
    // Starts from the real environment so that PATH and the schema directories stay usable; SetUp
    // then overrides what must differ.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

TEST_F(GSettingsFixture, SetsGnomeColorScheme)
{
    PortalDarkModeSwitch appearance(QDBusConnection(QString()), options(QStringLiteral("ubuntu:GNOME")));
    ASSERT_TRUE(appearance.canSet());
    const auto dark = appearance.setDark(true);
    EXPECT_TRUE(dark.done) << dark.error.toStdString();
    EXPECT_EQ(colorScheme(), QStringLiteral("'prefer-dark'"));
    EXPECT_TRUE(appearance.setDark(false).done);
    // Light is stored as 'default', not as 'prefer-light'.
    EXPECT_EQ(colorScheme(), QStringLiteral("'default'"));
    // Shows that the writes landed in the temporary folder and not in another settings store.
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("glib-2.0/settings/keyfile"))));
}

TEST_F(GSettingsFixture, OtherDesktopsAndMissingOrHungToolsReportWhy)
{
    PortalDarkModeSwitch xfce(QDBusConnection(QString()), options(QStringLiteral("XFCE")));
    EXPECT_FALSE(xfce.canSet());
    const auto refused = xfce.setDark(true);
    EXPECT_FALSE(refused.done);
    EXPECT_EQ(refused.error, QStringLiteral("this desktop cannot switch between light and dark"));

    auto kde = options(QStringLiteral("KDE"));
    kde.plasmaTool = QStringLiteral("lumivane-no-such-colour-tool");
    PortalDarkModeSwitch missing(QDBusConnection(QString()), kde);
    EXPECT_FALSE(missing.canSet());
    EXPECT_EQ(missing.setDark(true).error, QStringLiteral("lumivane-no-such-colour-tool is missing"));

    // A stand-in tool: it records its arguments, then hangs until it is stopped.
    const QString tool = folder.filePath(QStringLiteral("plasma-apply-colorscheme"));
    // The script prints each argument followed by a bar, so "BreezeLight|" proves there was
    // exactly one. Only %1 is replaced by the path; the %s stays for printf. With exec, sleep
    // takes the place of the shell, so stopping the tool's process stops the sleep as well.
    const QString seen = folder.filePath(QStringLiteral("arguments"));
    QFile script(tool);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral(
        "#!/bin/sh\nprintf '%s|' \"$@\" > '%1'\nif [ \"$1\" = BreezeDark ]; then exec sleep 30; fi\n")
                     .arg(seen)
                     .toUtf8());
    // Linux refuses to execute a file that is still open for writing, and closing also flushes the
    // text.
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    kde.plasmaTool = tool;
    kde.timeout = 1500ms;
    PortalDarkModeSwitch plasma(QDBusConnection(QString()), kde);
    // The light scheme lets the script exit at once. Its arguments are read straight afterwards,
    // which relies on setDark returning only when the tool has finished.
    EXPECT_TRUE(plasma.setDark(false).done);
    QFile arguments(seen);
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
    EXPECT_EQ(arguments.readAll(), "BreezeLight|");

    QElapsedTimer waited;
    waited.start();
    const auto hung = plasma.setDark(true);
    EXPECT_FALSE(hung.done);
    EXPECT_TRUE(hung.error.endsWith(QStringLiteral(" did not finish in time"))) << hung.error.toStdString();
    // The tool would sleep for 30 seconds, so ending within 5 shows that the 1.5 second timeout
    // cut it short.
    EXPECT_LT(waited.elapsed(), 5000);
}

// The portal on a private bus.
TEST(PortalDarkModeSwitchTest, ReadsThePortalsColorScheme)
{
    if (!Testing::PrivateBus::missingTools().isEmpty())
        GTEST_SKIP() << Testing::PrivateBus::missingTools().toStdString();
    Testing::PrivateBus bus;
    ASSERT_TRUE(bus.start()) << bus.error().toStdString();
    const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
    const QString settings = QStringLiteral("org.freedesktop.portal.Settings");
    PortalDarkModeSwitch::Options options;
    // Far below both the 3 seconds the silent mock sleeps and the 2 seconds each read is allowed
    // below.
    options.readTimeout = 300ms;

    // Nobody answers.
    EXPECT_EQ(PortalDarkModeSwitch(bus.connection(), options).isDark(), std::nullopt);

    // Each code is Python that the mock runs to answer Read. The variant level says how many
    // variants wrap the value, and one or two must both be understood. Of the numbers, 1 is dark,
    // 0 and 2 are not; 7, a string, an error or silence leave the answer unknown.
    const struct
    {
        const char* name;
        const char* code;
        std::optional<bool> dark;
    } cases[] = {
        { "prefers dark, wrapped twice", "ret = dbus.UInt32(1, variant_level=2)", true },
        { "prefers dark", "ret = dbus.UInt32(1)", true },
        { "prefers light", "ret = dbus.UInt32(2, variant_level=2)", false },
        { "no preference", "ret = dbus.UInt32(0, variant_level=2)", false },
        { "out of range", "ret = dbus.UInt32(7, variant_level=2)", std::nullopt },
        { "a string", "ret = dbus.String('dark', variant_level=2)", std::nullopt },
        { "an error",
            "raise dbus.exceptions.DBusException('no', name='org.freedesktop.portal.Error.NotFound')",
            std::nullopt },
        { "never answers", "import time; time.sleep(3)", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(bus.startMock(portal, path, settings)) << bus.error().toStdString();
        // The assert runs before each answer. A call with the wrong namespace or key then gets an
        // error, which the cases expecting true or false would show.
        ASSERT_TRUE(bus.addMethod(portal, path, settings, QStringLiteral("Read"), QStringLiteral("ss"),
            QStringLiteral("v"),
            QStringLiteral("assert args == ['org.freedesktop.appearance', 'color-scheme']\n")
                + QString::fromLatin1(c.code)));
        QElapsedTimer waited;
        waited.start();
        EXPECT_EQ(PortalDarkModeSwitch(bus.connection(), options).isDark(), c.dark);
        EXPECT_LT(waited.elapsed(), 2000);
        // Gives up the bus name so that the next case can start its own mock under it.
        bus.stopMock(portal);
    }
}

TEST(DarkModeTest, TogglesOffTheMainThreadAndRecordsTheOutcome)
{
    QTemporaryDir folder;
    FlightRecorder recorder(processClock(), folder.path());
    SimulatedDarkModeSwitch appearance;
    DarkMode darkMode(appearance, recorder);
    std::vector<bool> outcomes;
    QObject::connect(&darkMode, &DarkMode::toggled, [&](bool done) { outcomes.push_back(done); });

    EXPECT_FALSE(darkMode.isOn());
    darkMode.toggle();
    // toggle hands the work to another thread and returns, so the new state may be checked only
    // after the signal has come.
    ASSERT_TRUE(Testing::runUntil([&] { return outcomes.size() == 1; }));
    EXPECT_TRUE(darkMode.isOn());
    darkMode.toggle();
    ASSERT_TRUE(Testing::runUntil([&] { return outcomes.size() == 2; }));
    EXPECT_FALSE(darkMode.isOn());

    appearance.failWith(QStringLiteral("this desktop cannot switch between light and dark"));
    darkMode.toggle();
    ASSERT_TRUE(Testing::runUntil([&] { return outcomes.size() == 3; }));
    EXPECT_EQ(outcomes, (std::vector { true, true, false }));

    // Unknown counts as light.
    appearance.setCurrent(std::nullopt);
    EXPECT_FALSE(darkMode.isOn());

    // One event per toggle, in order. The first two carry the mode that was switched to, as text;
    // the failed one has its own event name and the error. Reading isOn records nothing.
    const QList<QJsonObject> events = Testing::recordedEvents(recorder, folder.path());
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events[0].value(QStringLiteral("dark")).toString(), QStringLiteral("true"));
    EXPECT_EQ(events[1].value(QStringLiteral("dark")).toString(), QStringLiteral("false"));
    EXPECT_EQ(events[2].value(QStringLiteral("event")).toString(), QStringLiteral("dark-mode-failed"));
    EXPECT_TRUE(
        events[2].value(QStringLiteral("error")).toString().contains(QStringLiteral("cannot switch")));
}

} // namespace
