/*
 * Checks the About pane first as a C++ object and then through its QML view, which is clicked with
 * a simulated mouse. Update status reaches the pane through the model, and its switches and
 * buttons reach the updater through hooks that FakeUpdater writes down; pages and folders go to
 * fake openers that can be made to fail. The pane takes over the switch values held by the hooks
 * when appear() is called, and a press on something disabled must change neither pane, hooks nor
 * toast. The helpers for paths and addresses and the slot for the application's hooks have cases
 * of their own.
 */
#include "Settings/AboutPane.h"

#include "AppModel/AppModel.h"
#include "Deck/Appearance.h"
#include "Deck/SavedToast.h"
#include "Lumivane/AppTestSupport.h"
#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/Branding.h"
#include "LumivaneCore/Build.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/Notifications.h"
#include "Settings/SettingsModelFixture.h"
#include "Simulated/SimulatedPlatform.h"
#include "common/QtWarnings.h"

#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace Lumivane {
namespace {

using Testing::qmlWarnings;
// Made for each test, so that it reports only what that test caused.
using Testing::warningsRecorder;

// The update machinery as the hooks see it, with every call written down.
struct FakeUpdater
{
    // installs starts on while downloads is off. The pane shows installs as off until it has read
    // the hooks, so this value reveals whether appear() did its work.
    bool checks = true;
    bool downloads = false;
    bool installs = true;
    QStringList calls;

    UpdateHooks hooks()
    {
        // Filled by position: a getter and a setter each for checks, downloads and installs, then
        // checkNow and install. Several neighbours have the same signature, so a swapped pair
        // would still compile. The functions capture this, so the updater has to outlive every
        // pane that uses them.
        return {
            [this] { return checks; },
            [this](bool on) {
                checks = on;
                // arg writes a bool as a number, so switching on is logged as "checks 1" and
                // switching off as "checks 0".
                calls.append(QStringLiteral("checks %1").arg(on));
            },
            [this] { return downloads; },
            [this](bool on) {
                downloads = on;
                calls.append(QStringLiteral("downloads %1").arg(on));
            },
            [this] { return installs; },
            [this](bool on) {
                installs = on;
                calls.append(QStringLiteral("installs %1").arg(on));
            },
            [this] { calls.append(QStringLiteral("checkNow")); },
            [this] { calls.append(QStringLiteral("install")); },
        };
    }
};

// The wall clock while the pane is shown.
const QDateTime wallTime(QDate(2026, 3, 4), QTime(14, 30), QTimeZone::utc());

// Builds panes on the shared model with a virtual clock, a fake updater and recording openers, and
// undoes after each test what it changed in process-wide state.
class AboutPaneTest : public Testing::SettingsModelFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Placed inside the folder that services() gives as home, which is why the pane can show
        // it as "~/support".
        qputenv("LUMIVANE_SUPPORT_DIR", folder.filePath(QStringLiteral("support")).toUtf8());
        // With the clock standing still, the toast stays visible until TearDown moves the time, so
        // a test can check it without a race.
        platform.virtualClock().setAutoAdvance(false);
        // The list is shared by all tests, so it is emptied before a new recorder starts to fill
        // it.
        qmlWarnings.clear();
        warningsRecorder.emplace();
    }

    void TearDown() override
    {
        // Let the "Saved" stamp's wait end.
        platform.virtualClock().advance(SavedToast::holdTime);
        // Advancing the clock makes the wait due; running the events lets it finish while the
        // toast, a member of this fixture, still exists.
        Testing::drainEvents();
        warningsRecorder.reset();
        qunsetenv("LUMIVANE_SUPPORT_DIR");
        // The appearance is shared by the whole process and the view tests turn it dark, so the
        // next test would otherwise inherit it.
        Appearance::shared().setDark(false);
    }

    AboutPane::Services services(std::optional<UpdateHooks> hooks)
    {
        // A fixed time and locale pin the wording: a check at 9:05 on the same day reads "Today,
        // 9:05 AM" whatever the real date or the system's language. Passing nullopt for the hooks
        // makes a pane without an updater.
        return {
            .hooks = std::move(hooks),
            .home = folder.path(),
            .now = [] { return wallTime; },
            .locale = QLocale(QStringLiteral("en_US")),
            .openUrl =
                [this](const QUrl& url, std::function<void()> failed) {
                    // Noted before the outcome is known, so opened counts presses that failed as
                    // well as those that worked; revealed does the same for folders.
                    opened.append(url);
                    if (!openerWorks)
                        failed();
                },
            .reveal =
                [this](const QString& path, std::function<void()> failed) {
                    revealed.append(path);
                    if (!openerWorks)
                        failed();
                },
        };
    }

    std::unique_ptr<AboutPane> pane(std::optional<UpdateHooks> hooks)
    {
        // The pane works with the fixture's own model and toast, so a test can change the status
        // behind it and see its effect on the toast.
        return std::make_unique<AboutPane>(model, toast, services(std::move(hooks)));
    }

    void setStatus(const UpdateStatus& status) { model.setUpdateStatus(status); }

    // Runs on the virtual clock of the base fixture, whose members are built before this one.
    SavedToast toast { platform.virtualClock() };
    FakeUpdater updater;
    QList<QUrl> opened;
    QStringList revealed;
    // Whether anything on the desktop opens pages and folders.
    bool openerWorks = true;
};

// One row of the status table: the status put into the model, then what the pane must show for it.
// The name also becomes part of the test's name.
struct StatusCase
{
    const char* name;
    UpdateStatus status;
    const char* symbol;
    bool upToDateTitle;
    const char* subtitle;
    bool checkNowEnabled;
    const char* offered;
    bool installEnabled;
    bool cannotUpdateNote;
};

// On the same UTC day as wallTime, which is what makes the subtitle say "Today".
const QDateTime todayAtNineOhFive = QDateTime(QDate(2026, 3, 4), QTime(9, 5), QTimeZone::utc());

class AboutPaneStatusTest : public AboutPaneTest, public testing::WithParamInterface<StatusCase>
{
};

TEST_P(AboutPaneStatusTest, TheStatusRowAndTheOffer)
{
    const StatusCase& example = GetParam();
    // The pane is made before the status is set, so each row also shows that an existing pane
    // follows the model.
    const auto about = pane(updater.hooks());
    setStatus(example.status);

    const QString version = Branding::version();
    EXPECT_EQ(about->statusSymbol(), QString::fromLatin1(example.symbol));
    EXPECT_EQ(about->statusTitle(),
        example.upToDateTitle ? QStringLiteral("v%1 is up to date.").arg(version)
                              : QStringLiteral("Running v") + version);
    // Read as UTF-8, because "Checking…" contains a character outside ASCII.
    EXPECT_EQ(about->statusSubtitle(), QString::fromUtf8(example.subtitle));
    EXPECT_EQ(about->checkNowEnabled(), example.checkNowEnabled);
    EXPECT_EQ(about->offeredVersion(), QString::fromLatin1(example.offered));
    // Looks at the first character of offered: an empty text means that no version is offered, and
    // then the title has to be empty too.
    EXPECT_EQ(about->offerTitle(),
        *example.offered ? QStringLiteral("v%1 is available.").arg(QString::fromLatin1(example.offered))
                         : QString());
    EXPECT_EQ(about->installEnabled(), example.installEnabled);
    EXPECT_EQ(about->cannotUpdate(), example.cannotUpdateNote);

    // The buttons call their hooks only while enabled.
    about->checkNow();
    about->install();
    // Both buttons are pressed in every row, and the flags tell which presses may get through.
    // "settledUpToDateAtFiveTodayMorning" has installEnabled set but no offer, so just checkNow is
    // expected; "availableAndCanUpdate" expects checkNow and then install;
    // "availableButCannotUpdate" expects nothing.
    QStringList calls;
    if (example.checkNowEnabled)
        calls.append(QStringLiteral("checkNow"));
    if (*example.offered && example.installEnabled)
        calls.append(QStringLiteral("install"));
    EXPECT_EQ(updater.calls, calls);
}

UpdateStatus status(UpdateAvailability availability, bool checking, bool failed,
    std::optional<QDateTime> lastChecked, bool canUpdate)
{
    // Filled by position, with checking before failed; the two are both bool, so the compiler
    // would not notice them swapped.
    return { std::move(availability), checking, failed, std::move(lastChecked), canUpdate };
}

const UpdateAvailability upToDate { UpdateAvailability::Kind::upToDate, {} };

// The rows show which state wins. Checking replaces the title and subtitle of an up-to-date copy
// and disables the check button. A failed check replaces the subtitle alone. A copy that cannot
// update still names the offered 2.2, but with both buttons disabled and the note shown. Test
// names may hold just letters, digits and underscores, so row names have to keep to those.
INSTANTIATE_TEST_SUITE_P(Table, AboutPaneStatusTest,
    testing::Values(StatusCase { "settledUpToDateAtFiveTodayMorning",
                        status(upToDate, false, false, todayAtNineOhFive, true), "checkmark.circle", true,
                        "Last check: Today, 9:05 AM", true, "", true, false },
        StatusCase { "upToDateWhileChecking", status(upToDate, true, false, todayAtNineOhFive, true),
            "arrow.triangle.2.circlepath", false, "Checking…", false, "", true, false },
        StatusCase { "unknownNeverChecked", status({}, false, false, std::nullopt, true),
            "arrow.triangle.2.circlepath", false, "Never checked", true, "", true, false },
        StatusCase { "failedAndNotChecking", status(upToDate, false, true, todayAtNineOhFive, true),
            "checkmark.circle", true, "The update server could not be reached.", true, "", true, false },
        StatusCase { "availableButCannotUpdate",
            status(
                UpdateAvailability::available(QStringLiteral("2.2")), false, false, todayAtNineOhFive, false),
            "arrow.triangle.2.circlepath", false, "Last check: Today, 9:05 AM", false, "2.2", false, true },
        StatusCase { "availableAndCanUpdate",
            status(
                UpdateAvailability::available(QStringLiteral("2.2")), false, false, todayAtNineOhFive, true),
            "arrow.triangle.2.circlepath", false, "Last check: Today, 9:05 AM", true, "2.2", true, false }),
    [](const testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

TEST_F(AboutPaneTest, TheStatusRowRedrawsWhenTheStatusChanges)
{
    const auto about = pane(updater.hooks());
    // The spy starts after the pane was built, so the one signal counted comes from the single
    // status change that follows.
    QSignalSpy changed(about.get(), &AboutPane::statusChanged);
    setStatus(status(upToDate, true, false, std::nullopt, true));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(about->statusSubtitle(), QStringLiteral("Checking…"));
}

TEST_F(AboutPaneTest, ACopyThatCannotUpdateSaysWhyWhenTheUpdaterKnows)
{
    // The pane is a temporary that is gone after this statement; the note is kept to compare with
    // the panes made below.
    const QString general = pane(updater.hooks())->cannotUpdateNote();
    // A copy, so that the extra hook does not reach other panes; its remaining functions still
    // lead to the same updater.
    UpdateHooks hooks = updater.hooks();
    hooks.whyNotServed = []() -> std::optional<QString> { return QStringLiteral("Installed under /usr."); };
    EXPECT_EQ(pane(hooks)->cannotUpdateNote(), QStringLiteral("Installed under /usr."));
    // A hook that has no reason to give must lead to the same general note as having no such hook.
    hooks.whyNotServed = []() -> std::optional<QString> { return std::nullopt; };
    EXPECT_EQ(pane(hooks)->cannotUpdateNote(), general);
}

TEST_F(AboutPaneTest, TheSwitchesChainByDisablingAndCallTheirHooks)
{
    // The last argument says that the copy can update itself; without it all three switches would
    // be disabled and nothing below could change.
    setStatus(status(upToDate, false, false, todayAtNineOhFive, true));
    const auto about = pane(updater.hooks());
    // Before the hooks are read: checks on, the others off.
    EXPECT_TRUE(about->automaticChecks());
    EXPECT_FALSE(about->automaticDownloads());
    EXPECT_FALSE(about->automaticInstalls());

    // Takes over the values the hooks hold. installs comes on although its switch is disabled,
    // since downloads is off: a switch's value and whether it can be used are kept apart.
    about->appear();
    EXPECT_TRUE(about->automaticChecks());
    EXPECT_FALSE(about->automaticDownloads());
    EXPECT_TRUE(about->automaticInstalls());
    EXPECT_TRUE(about->downloadsSwitchEnabled());
    EXPECT_FALSE(about->installsSwitchEnabled());

    // A disabled switch takes no change.
    about->setAutomaticInstalls(false);
    EXPECT_TRUE(about->automaticInstalls());
    EXPECT_TRUE(updater.calls.isEmpty());
    // The toast answers a change that was accepted, so a refused one must not show it.
    EXPECT_FALSE(toast.isVisible());

    about->setAutomaticDownloads(true);
    EXPECT_TRUE(about->automaticDownloads());
    EXPECT_TRUE(about->installsSwitchEnabled());
    // One entry: opening the installs switch does not itself send anything to the installs hook.
    EXPECT_EQ(updater.calls, QStringList { QStringLiteral("downloads 1") });
    EXPECT_TRUE(toast.isVisible());

    // Turning checks off greys out the two below without changing them; on again brings them back.
    about->setAutomaticChecks(false);
    EXPECT_FALSE(about->downloadsSwitchEnabled());
    EXPECT_FALSE(about->installsSwitchEnabled());
    EXPECT_TRUE(about->automaticDownloads());
    EXPECT_TRUE(about->automaticInstalls());
    about->setAutomaticChecks(true);
    EXPECT_TRUE(about->downloadsSwitchEnabled());
    EXPECT_TRUE(about->installsSwitchEnabled());
    EXPECT_TRUE(about->automaticDownloads());
    EXPECT_TRUE(about->automaticInstalls());
    about->setAutomaticInstalls(false);
    // Between "checks 0" and "checks 1" there is no entry for downloads or installs, which proves
    // that greying them out did not write to their hooks. The last entry goes through because
    // downloads is on again.
    EXPECT_EQ(updater.calls,
        (QStringList { QStringLiteral("downloads 1"), QStringLiteral("checks 0"), QStringLiteral("checks 1"),
            QStringLiteral("installs 0") }));
    EXPECT_FALSE(updater.installs);

    // The next visit reads what the hooks hold now.
    updater.checks = false;
    about->appear();
    EXPECT_FALSE(about->automaticChecks());
}

TEST_F(AboutPaneTest, ACopyThatCannotUpdateItselfTakesNoSwitch)
{
    setStatus(status(upToDate, false, false, todayAtNineOhFive, false));
    const auto about = pane(updater.hooks());
    // The values are still read from the hooks, so installs shows on, though none of the switches
    // can be used.
    about->appear();
    EXPECT_FALSE(about->checksSwitchEnabled());
    EXPECT_FALSE(about->downloadsSwitchEnabled());
    EXPECT_FALSE(about->installsSwitchEnabled());

    // Off and on again does not open the one below; nothing reaches the hooks.
    about->setAutomaticChecks(false);
    about->setAutomaticChecks(true);
    about->setAutomaticDownloads(true);
    about->setAutomaticInstalls(false);
    EXPECT_TRUE(about->automaticChecks());
    EXPECT_FALSE(about->automaticDownloads());
    EXPECT_TRUE(about->automaticInstalls());
    // Covers the four attempts together: had even one got through, it would be printed here by
    // name.
    EXPECT_TRUE(updater.calls.isEmpty()) << updater.calls.join(u',').toStdString();
    EXPECT_FALSE(toast.isVisible());

    // Once the copy may update itself, the switches open as they chain.
    QSignalSpy switches(about.get(), &AboutPane::switchesChanged);
    setStatus(status(upToDate, false, false, todayAtNineOhFive, true));
    // At least one signal is required and no exact number, because the view needs to hear of the
    // change but may hear of it more than once.
    EXPECT_GE(switches.count(), 1);
    EXPECT_TRUE(about->checksSwitchEnabled());
    EXPECT_TRUE(about->downloadsSwitchEnabled());
    // Still closed, since it depends on downloads, which is off.
    EXPECT_FALSE(about->installsSwitchEnabled());
}

TEST_F(AboutPaneTest, WithoutHooksThereAreNoUpdateControls)
{
    // Without hooks, appear(), the switch and the check button must all be harmless calls: the
    // switch keeps its initial value and the toast stays hidden.
    const auto about = pane(std::nullopt);
    EXPECT_FALSE(about->hasUpdates());
    about->appear();
    about->setAutomaticChecks(false);
    about->checkNow();
    EXPECT_TRUE(about->automaticChecks());
    EXPECT_FALSE(toast.isVisible());
}

TEST_F(AboutPaneTest, ThePrivacyStatementFollowsProblemReportsAtOnce)
{
    const auto about = pane(std::nullopt);
    const QString without = QStringLiteral(
        "Lumivane goes online only to check for its own updates. It collects nothing and has no analytics.");
    EXPECT_EQ(about->privacyStatement(), without);

    QSignalSpy changed(about.get(), &AboutPane::privacyStatementChanged);
    // A copy of the settings, changed and put back whole, so the other settings keep their values;
    // the same copy serves for switching the permission off again.
    LumivaneSettings settings = model.settings();
    settings.reportSendingAllowed = true;
    model.setSettings(settings);
    // One signal for each flip of the permission, so a pane that is already shown changes its text
    // without being opened again.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(about->privacyStatement(),
        QStringLiteral(
            "Lumivane goes online only to check for its own updates and to send the problem reports "
            "you send. It collects nothing and has no analytics."));
    settings.reportSendingAllowed = false;
    model.setSettings(settings);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(about->privacyStatement(), without);
}

TEST_F(AboutPaneTest, TheProductCardAndItsLinks)
{
    const auto about = pane(std::nullopt);
    EXPECT_EQ(about->productName(), QStringLiteral("Lumivane"));
    EXPECT_EQ(about->caption(),
        QStringLiteral("Brightness, contrast, and volume for the monitors your desktop will not reach."));
    // Built from the same sources the pane reads, so the check holds for whatever version, build
    // and commit this copy was made from.
    EXPECT_EQ(about->versionLine(),
        QStringLiteral("v%1 (%2) · %3").arg(Branding::version(), Branding::build(), Build::sha()));
    EXPECT_EQ(about->siteLink(), Branding::siteHost() + QStringLiteral(" ↗"));
    EXPECT_EQ(about->makerLink(), QStringLiteral("Orrewick ↗"));

    about->openSite();
    about->openMaker();
    // In the order of the presses, so links that were swapped would fail here.
    EXPECT_EQ(opened, (QList<QUrl> { Branding::siteURL(), Branding::makerURL() }));
    EXPECT_EQ(Branding::makerURL().scheme(), QStringLiteral("https"));
}

TEST_F(AboutPaneTest, YourDataShowsTheSupportFolderUnderHomeAsTildeAndRevealsIt)
{
    const auto inside = pane(std::nullopt);
    // home is the folder itself and the support folder lies directly in it, so that whole leading
    // part becomes the tilde.
    EXPECT_EQ(inside->supportFolder(), QStringLiteral("~/support"));
    EXPECT_EQ(inside->revealTitle(), QStringLiteral("Show in File Manager"));
    inside->revealSupportFolder();
    // The opener has to get the full path: the tilde is for display and a file manager may not
    // expand it.
    EXPECT_EQ(revealed, QStringList { folder.filePath(QStringLiteral("support")) });

    // A support folder outside the home folder shows in full.
    AboutPane::Services elsewhere = services(std::nullopt);
    // A sibling of the support folder, so the two share a parent but neither contains the other.
    elsewhere.home = folder.filePath(QStringLiteral("home"));
    const AboutPane outside(model, toast, elsewhere);
    EXPECT_EQ(outside.supportFolder(), folder.filePath(QStringLiteral("support")));
}

TEST(AboutPaneHomeTest, HomeIsShortenedOnlyAsAWholeLeadingPart)
{
    struct Case
    {
        const char* path;
        const char* home;
        const char* shown;
    };
    // The match has to end at a slash: with "/home/al" as home, "/home/alice/..." stays whole,
    // where comparing mere text would cut into the name. A slash at the end of home makes no
    // difference, so "/home/al/data" under "/home/al/" is "~/data". A home of "/" or an empty one
    // shortens nothing, or else every absolute path would start with a tilde.
    const Case cases[] = {
        { "/home/al/.local/share/Lumivane", "/home/al", "~/.local/share/Lumivane" },
        { "/home/alice/.local/share/Lumivane", "/home/al", "/home/alice/.local/share/Lumivane" },
        { "/home/al", "/home/al", "~" },
        { "/home/al/", "/home/al", "~/" },
        { "/home/al/data", "/home/al/", "~/data" },
        { "/home/al", "/home/al/", "~" },
        { "/srv/lumivane", "/home/al", "/srv/lumivane" },
        { "/home", "/home/al", "/home" },
        { "/srv/lumivane", "/", "/srv/lumivane" },
        { "/srv/lumivane", "", "/srv/lumivane" },
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(std::string(example.path) + " under " + example.home);
        EXPECT_EQ(
            AboutPane::abbreviatedHome(QString::fromLatin1(example.path), QString::fromLatin1(example.home)),
            QString::fromLatin1(example.shown));
    }
}

TEST(AboutPaneReleaseNotesTest, TheAddressNamesTheVersionAsOnePathPart)
{
    struct Case
    {
        const char* version;
        const char* file;
    };
    // Each version has characters that mean something in an address. Left as it is, the slash in
    // "2.2 beta/1" would start another path part, the question mark in "3.0?rc#2" a query and its
    // hash a fragment. Escaped, they stay in the file name: "Lumivane-2.2%20beta%2F1.html".
    const Case cases[] = {
        { "2.2", "Lumivane-2.2.html" },
        { "2.2 beta/1", "Lumivane-2.2%20beta%2F1.html" },
        { "3.0?rc#2", "Lumivane-3.0%3Frc%232.html" },
        { "2.2%", "Lumivane-2.2%25.html" },
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(example.version);
        const QUrl url = AboutPane::releaseNotesURL(QString::fromLatin1(example.version));
        // Compared fully encoded, as the default form of toString() may show escapes such as the
        // space decoded.
        EXPECT_EQ(url.toString(QUrl::FullyEncoded),
            QStringLiteral("https://%1/release-notes/%2")
                .arg(Branding::siteHost(), QString::fromLatin1(example.file)));
    }
}

TEST_F(AboutPaneTest, ReleaseNotesOpenForTheOfferedVersion)
{
    const auto about = pane(updater.hooks());
    // With no version offered there is no page to name, so the press does nothing.
    about->openReleaseNotes();
    EXPECT_TRUE(opened.isEmpty());
    setStatus(
        status(UpdateAvailability::available(QStringLiteral("2.2")), false, false, std::nullopt, false));
    // The copy cannot update itself here, yet the notes still open: reading them depends on the
    // offer alone.
    about->openReleaseNotes();
    EXPECT_EQ(opened, QList<QUrl> { AboutPane::releaseNotesURL(QStringLiteral("2.2")) });
}

TEST(UpdateHooksTest, TheSlotHoldsWhatTheApplicationSetsAndTheStandInDoesNothing)
{
    // The slot is shared by the whole process, so this also requires that no earlier test left
    // hooks in it.
    ASSERT_FALSE(UpdateHooks::current().has_value());
    UpdateHooks::setCurrent(UpdateHooks::standIn());
    ASSERT_TRUE(UpdateHooks::current().has_value());
    const UpdateHooks& hooks = *UpdateHooks::current();
    hooks.setAutomaticChecks(true);
    hooks.setAutomaticDownloads(true);
    hooks.setAutomaticInstalls(true);
    hooks.checkNow();
    hooks.install();
    EXPECT_FALSE(hooks.automaticChecks());
    EXPECT_FALSE(hooks.automaticDownloads());
    EXPECT_FALSE(hooks.automaticInstalls());
    // Empties the slot again, for the check after it and for whatever test runs next in this
    // process.
    UpdateHooks::setCurrent(std::nullopt);
    EXPECT_FALSE(UpdateHooks::current().has_value());
}

// The view, loaded offscreen as the window shows it.
class AboutPaneView : public AboutPaneTest
{
protected:
    // Builds the pane, loads its QML and places it in the shown window. Returns null when the QML
    // could not be created, with the errors added to qmlWarnings so that the caller's message can
    // print them. The item stays owned by the fixture.
    QQuickItem* load(std::optional<UpdateHooks> hooks)
    {
        about = pane(std::move(hooks));
        // Before the view exists, so that its first drawing already has the values from the hooks.
        about->appear();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        window.resize(640, 900);
        window.show();
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Lumivane/Settings/AboutPane.qml")));
        // The pane is passed as an initial property, so the bindings that read it find it at their
        // first evaluation; set afterwards, they would first run against nothing and could warn.
        QObject* object = component.createWithInitialProperties(
            { { QStringLiteral("pane"), QVariant::fromValue(static_cast<QObject*>(about.get())) } });
        for (const QQmlError& error : component.errors())
            qmlWarnings.append(error.toString());
        // Becomes null both when creation failed and when the root object is no visual item.
        view.reset(qobject_cast<QQuickItem*>(object));
        if (!view)
            return nullptr;
        // An item is drawn only when it has a visual parent in a window. The parent item does not
        // take ownership, so view remains the one to delete it.
        view->setParentItem(window.contentItem());
        view->setWidth(600);
        settle();
        return view.get();
    }

    void settle()
    {
        // One round may not be enough: drawing can lay items out anew and post further events,
        // which the next round handles. grabWindow() renders at once, so there is no frame to wait
        // for. The number of rounds is fixed, so an endless animation cannot hold the test up.
        for (int round = 0; round < 4; ++round) {
            Testing::drainEvents();
            window.grabWindow();
        }
    }

    QQuickItem* item(const char* name) const
    {
        // Finds hidden items too, which the tests need in order to ask whether an item is visible.
        // Null when there is none of that name, so view must have been loaded first.
        return view->findChild<QQuickItem*>(QString::fromLatin1(name));
    }

    // Outlives the view that shows it.
    std::unique_ptr<AboutPane> about;
    QQmlEngine engine;
    QQuickWindow window;
    // The last member and so the first destroyed, before the window, the engine and the pane that
    // its bindings use.
    std::unique_ptr<QQuickItem> view;
};

// In light and dark, with hooks and without.
class AboutPaneViewTest : public AboutPaneView, public testing::WithParamInterface<std::tuple<bool, bool>>
{
};

TEST_P(AboutPaneViewTest, LoadsWithoutAWarning)
{
    const auto [dark, withHooks] = GetParam();
    // Set before the view is loaded, so that its first drawing is already in the appearance under
    // test; the opposite one follows at the end.
    Appearance::shared().setDark(dark);
    setStatus(
        status(UpdateAvailability::available(QStringLiteral("2.2")), false, false, todayAtNineOhFive, false));
    ASSERT_NE(load(withHooks ? std::optional(updater.hooks()) : std::nullopt), nullptr)
        << qmlWarnings.join(u'\n').toStdString();

    // The section exists without hooks as well and is merely hidden, so just its visibility
    // depends on them.
    ASSERT_NE(item("updates"), nullptr);
    EXPECT_EQ(item("updates")->isVisible(), withHooks);
    if (withHooks) {
        EXPECT_TRUE(item("offer")->isVisible());
        EXPECT_TRUE(item("releaseNotes")->isEnabled());
        EXPECT_FALSE(item("install")->isEnabled());
        EXPECT_FALSE(item("checkNow")->isEnabled());
        EXPECT_TRUE(item("cannotUpdate")->isVisible());
        // On but disabled: a copy that cannot update itself still shows the values from the hooks.
        EXPECT_TRUE(item("automaticChecks")->property("checked").toBool());
        EXPECT_FALSE(item("automaticChecks")->isEnabled());
        EXPECT_FALSE(item("automaticDownloads")->isEnabled());
        EXPECT_FALSE(item("automaticDownloads")->property("checked").toBool());
        EXPECT_FALSE(item("automaticInstalls")->isEnabled());
        EXPECT_TRUE(item("automaticInstalls")->property("checked").toBool());
        // The four buttons stand as wide as the widest.
        const qreal width = item("reveal")->width();
        // Without this, buttons that were not laid out would pass the comparison below with equal
        // widths of zero.
        EXPECT_GT(width, 0);
        for (const char* name : { "checkNow", "releaseNotes", "install" })
            EXPECT_DOUBLE_EQ(item(name)->width(), width) << name;

        // The status redraws; the switches follow the model.
        setStatus(status(upToDate, false, false, todayAtNineOhFive, true));
        // Accepted because the status just set says that the copy can update itself; it also opens
        // the installs switch, which is checked below.
        about->setAutomaticDownloads(true);
        settle();
        EXPECT_FALSE(item("offer")->isVisible());
        EXPECT_FALSE(item("cannotUpdate")->isVisible());
        EXPECT_TRUE(item("checkNow")->isEnabled());
        EXPECT_TRUE(item("automaticDownloads")->property("checked").toBool());
        EXPECT_TRUE(item("automaticInstalls")->isEnabled());
    }
    // Switching the appearance redraws without complaint.
    Appearance::shared().setDark(!dark);
    settle();
    // Checked last, so that it covers loading, the change of status and both appearances.
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

TEST_F(AboutPaneView, AClickOnASwitchReachesItsHook)
{
    setStatus(status(upToDate, false, false, todayAtNineOhFive, true));
    ASSERT_NE(load(updater.hooks()), nullptr) << qmlWarnings.join(u'\n').toStdString();

    QQuickItem* downloads = item("automaticDownloads");
    // The point lies just inside the item's top left corner and is turned into window coordinates,
    // which mouseClick expects. The press thus passes through the real delivery of events, not
    // straight to the pane.
    QTest::mouseClick(&window, Qt::LeftButton, {}, downloads->mapToScene(QPointF(8, 8)).toPoint());
    settle();
    EXPECT_EQ(updater.calls, QStringList { QStringLiteral("downloads 1") });
    EXPECT_TRUE(about->automaticDownloads());
    EXPECT_TRUE(downloads->property("checked").toBool());
    EXPECT_TRUE(toast.isVisible());
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

TEST_F(AboutPaneView, ACopyThatCannotUpdateItselfOffersNoSwitchAndSaysWhyOnce)
{
    setStatus(
        status(UpdateAvailability::available(QStringLiteral("2.2")), false, false, todayAtNineOhFive, false));
    ASSERT_NE(load(updater.hooks()), nullptr) << qmlWarnings.join(u'\n').toStdString();

    // The first click would turn checks off, the second on again: neither lands.
    for (const char* name :
        { "automaticChecks", "automaticChecks", "automaticDownloads", "automaticInstalls" }) {
        QQuickItem* box = item(name);
        ASSERT_NE(box, nullptr) << name;
        // Checked before the click is sent all the same, to show that a press on a disabled switch
        // has no effect.
        EXPECT_FALSE(box->isEnabled()) << name;
        QTest::mouseClick(&window, Qt::LeftButton, {}, box->mapToScene(QPointF(8, 8)).toPoint());
        settle();
    }
    EXPECT_TRUE(updater.calls.isEmpty()) << updater.calls.join(u',').toStdString();
    // Both clicks on checks are needed for the empty call list to mean something, as the value
    // alone would look the same after going off and on again.
    EXPECT_TRUE(item("automaticChecks")->property("checked").toBool());
    EXPECT_FALSE(item("automaticDownloads")->property("checked").toBool());
    EXPECT_FALSE(toast.isVisible());

    // The reason shows once; the note on how the switches chain does not speak of switches out of reach.
    EXPECT_TRUE(item("cannotUpdate")->isVisible());
    int shown = 0;
    // Searches the whole view, at any depth, for visible text items that hold exactly the note, so
    // a second copy in another card would raise the count to two.
    for (const QQuickItem* child : view->findChildren<QQuickItem*>()) {
        if (child->isVisible() && child->property("text").toString() == about->cannotUpdateNote()
            && child->inherits("QQuickText"))
            ++shown;
    }
    EXPECT_EQ(shown, 1);
    ASSERT_NE(item("switchesNote"), nullptr);
    EXPECT_FALSE(item("switchesNote")->isVisible());

    setStatus(status(upToDate, false, false, todayAtNineOhFive, true));
    settle();
    EXPECT_TRUE(item("automaticChecks")->isEnabled());
    EXPECT_TRUE(item("automaticDownloads")->isEnabled());
    // Once the switches can be used, the note on how they depend on each other is shown.
    EXPECT_TRUE(item("switchesNote")->isVisible());
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

// Each press that nothing takes answers in the card of its button, with the address or path to copy.
TEST_F(AboutPaneView, APressThatNothingOpensSaysWhereThePageOrFolderIs)
{
    // From here on the openers note each press and then report failure at once.
    openerWorks = false;
    setStatus(
        status(UpdateAvailability::available(QStringLiteral("2.2")), false, false, todayAtNineOhFive, true));
    ASSERT_NE(load(updater.hooks()), nullptr) << qmlWarnings.join(u'\n').toStdString();
    const QStringList answers { QStringLiteral("productUnopened"), QStringLiteral("dataUnopened"),
        QStringLiteral("updatesUnopened") };
    // One answer for each card, present from the start but hidden until a press fails.
    for (const QString& answer : answers) {
        ASSERT_NE(item(answer.toLatin1().constData()), nullptr) << answer.toStdString();
        EXPECT_FALSE(item(answer.toLatin1().constData())->isVisible()) << answer.toStdString();
    }

    // For each button: the card that has to answer, the sentence in it and the text offered for
    // copying.
    const struct
    {
        const char* button;
        const char* answer;
        QString note;
        QString target;
    } cases[] = {
        { "reveal", "dataUnopened", QStringLiteral("No file manager showed the folder. It is here:"),
            folder.filePath(QStringLiteral("support")) },
        { "releaseNotes", "updatesUnopened",
            QStringLiteral("Nothing on this computer opened the page. Its address:"),
            AboutPane::releaseNotesURL(QStringLiteral("2.2")).toString(QUrl::FullyEncoded) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        QQuickItem* button = item(c.button);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(&window, Qt::LeftButton, {}, button->mapToScene(QPointF(8, 8)).toPoint());
        settle();
        // Exactly one answer may be visible. The second round also shows that a new failure moves
        // it: the data card, which answered before, has to be hidden again.
        for (const QString& answer : answers)
            EXPECT_EQ(item(answer.toLatin1().constData())->isVisible(), answer == QLatin1String(c.answer))
                << answer.toStdString();
        QQuickItem* shown = item(c.answer);
        const auto texts = shown->findChildren<QQuickItem*>();
        QStringList words;
        // Items without a text property add an empty string, which does no harm, since the list is
        // only searched for the note.
        for (const QQuickItem* text : texts)
            words.append(text->property("text").toString());
        EXPECT_TRUE(words.contains(c.note)) << words.join(u'|').toStdString();
        // Searched within the answering card, since the name alone does not say which card an item
        // belongs to.
        QQuickItem* target = shown->findChild<QQuickItem*>(QStringLiteral("unopenedTarget"));
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->property("text").toString(), c.target);
        // Plain text that the user can select and copy.
        EXPECT_TRUE(target->property("readOnly").toBool());
        EXPECT_TRUE(target->property("selectByMouse").toBool());
        // The property arrives as a number through the meta object, so the enum is compared as
        // one. Plain text keeps an address or path from being read as markup.
        EXPECT_EQ(target->property("textFormat").toInt(), int(Qt::PlainText));
        EXPECT_GT(target->height(), 0);
    }

    // The site link answers in the product card; a press that opens takes the answer away.
    about->openSite();
    settle();
    EXPECT_TRUE(item("productUnopened")->isVisible());
    // The pane holds the address of the last press that failed, in its encoded form.
    EXPECT_EQ(about->unopened(), Branding::siteURL().toString(QUrl::FullyEncoded));
    openerWorks = true;
    about->openMaker();
    settle();
    for (const QString& answer : answers)
        EXPECT_FALSE(item(answer.toLatin1().constData())->isVisible()) << answer.toStdString();
    // The release notes, the site and the maker's page: the two failed presses count along with
    // the one that worked.
    EXPECT_EQ(opened.size(), 3);
    EXPECT_EQ(revealed.size(), 1);
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

// Combines the two flags into four runs, named for example "darkWithHooks" or "lightWithoutHooks",
// so a failure tells its appearance and hooks by name.
INSTANTIATE_TEST_SUITE_P(AppearancesAndHooks, AboutPaneViewTest,
    testing::Combine(testing::Bool(), testing::Bool()), [](const auto& info) {
        return std::string(std::get<0>(info.param) ? "dark" : "light")
            + (std::get<1>(info.param) ? "WithHooks" : "WithoutHooks");
    });

} // namespace
} // namespace Lumivane
