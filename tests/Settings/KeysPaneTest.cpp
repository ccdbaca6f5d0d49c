/*
 * Drives KeysPane through its public methods and checks what follows: the settings in the model,
 * the settings file, the posted notifications and the prompts for input access. Most tests walk a
 * table, and where a case needs a fresh start they store the settings first, build a pane on them,
 * act, compare and drop the pane again. Time stands still unless a test advances the virtual
 * clock, so delayed work happens at a known point. The desktop's own shortcuts are played by a set
 * of taken combinations.
 */
#include "Settings/KeysPane.h"

#include "Deck/SavedToast.h"
#include "Lumivane/AppTestSupport.h"
#include "Platform/Simulated/SimulatedEDID.h"
#include "Settings/SettingsModelFixture.h"
#include "common/RunUntil.h"

#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <chrono>
#include <cmath>
#include <limits>

namespace Lumivane {
namespace {

using namespace std::chrono_literals;

constexpr KeyCombo ctrlAltA { 0, KeyCombo::control | KeyCombo::option };
constexpr KeyCombo ctrlAltB { 11, KeyCombo::control | KeyCombo::option };
// Also the pane's default dark-mode shortcut: restoring the default has to store this value, and
// the last test spells it out as Ctrl, Alt, Super, D.
constexpr KeyCombo lockScreen { 2, KeyCombo::control | KeyCombo::option | KeyCombo::command };

class KeysPaneTest : public Testing::SettingsModelFixture
{
protected:
    // Without this, delays could pass on their own, and a test could not tell that a request is
    // still waiting.
    KeysPaneTest() { platform.virtualClock().setAutoAdvance(false); }
    ~KeysPaneTest() override
    {
        // The order matters: with the pane gone, the clock runs past delays still pending and the
        // events they leave are handled, all before the toast and the platform are destroyed.
        pane.reset();
        platform.virtualClock().advance(2s);
        Testing::drainEvents();
    }

    // The desktop claims what `taken` holds.
    void makePane()
    {
        pane = std::make_unique<KeysPane>(model, toast, platform, platform.virtualClock(), notifications,
            recorder,
            KeysPane::Services {
                .conflicts = { .desktopUse
                    = [this](const KeyCombo& combo) -> std::optional<ShortcutConflict::DesktopUse> {
                    // Looked up at each call, so a test can change the set after the pane is
                    // built.
                    if (!taken.contains(combo))
                        return std::nullopt;
                    return ShortcutConflict::DesktopUse { QStringLiteral("GNOME"),
                        QStringLiteral("Lock screen") };
                } },
                .toggleDarkMode = [this] { ++toggles; },
            });
    }
    // Edits a copy and hands it back whole, going past the pane. It leaves settings.json
    // unwritten, which the step test relies on when it expects no file after each store.
    void store(const std::function<void(LumivaneSettings&)>& edit)
    {
        LumivaneSettings settings = model.settings();
        edit(settings);
        model.setSettings(settings);
    }
    // Tells only whether the file exists, so it cannot show a second write; file() compares
    // contents for that.
    bool written() const { return QFile::exists(folder.filePath(QStringLiteral("settings.json"))); }
    // The settings file as it is now; empty when there is none.
    QByteArray file() const
    {
        QFile file(folder.filePath(QStringLiteral("settings.json")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // What each posted dark-mode shortcut notification said about listening, in
    // order.
    QList<bool> listening() const
    {
        QList<bool> said;
        // A post carries its name at index 0 and its details at index 2. A missing "listening"
        // entry would read as false.
        for (const QList<QVariant>& post : posts) {
            if (post.at(0).toString() == Notifications::darkModeShortcutChanged)
                said.append(post.at(2).toMap().value(QStringLiteral("listening")).toBool());
        }
        return said;
    }
    qsizetype count(const QString& name) const
    {
        return std::count_if(posts.begin(), posts.end(),
            [&](const QList<QVariant>& post) { return post.at(0).toString() == name; });
    }
    // Registers the display under the same number in both the display list and the gamma tables.
    // The serial follows from the model, so 0xA001 gets 0xB001 and displays of different models
    // differ in both.
    void addDisplay(std::uint32_t number, std::uint16_t modelNumber, const QString& name)
    {
        platform.simulatedDisplayList().addDisplay(
            { number, 0, false, QStringLiteral("/sys/class/drm/card0-DP-%1").arg(number),
                SimulatedEDID::make(0x10AC, modelNumber, 0x1000 + modelNumber, name), std::nullopt });
        platform.simulatedGammaTables().addDisplay(number, {});
    }

    SavedToast toast { platform.virtualClock() };
    // Records the posts of the whole test, so tests clear it, or compare running totals, to judge
    // a single step.
    QSignalSpy posts { &notifications, &Notifications::posted };
    QSet<KeyCombo> taken;
    int toggles = 0;
    // Declared last and so destroyed first, since the pane refers to the toast and its services
    // reach into this fixture.
    std::unique_ptr<KeysPane> pane;
};

TEST_F(KeysPaneTest, RecordingPostsEachChangeOfListeningAndKeepsListeningAfterARefusal)
{
    const struct
    {
        const char* name;
        QSet<KeyCombo> taken;
        std::function<void(KeysPane&)> act;
        // The exact order of posts. A refusal adds none: a taken combination gives just the true
        // from the start, with no false until recording really ends.
        QList<bool> listening;
        bool recording;
        // Set when a refusal must be explained; `taken` then has to hold exactly the refused
        // combination, because the expected text is built from its first element.
        bool problem;
        // Each case starts from ctrlAltB, so that value here means the shortcut was left alone or,
        // in the case of a taken one followed by a free one, recorded anew.
        KeyCombo stored;
    } cases[] = {
        { "begin, then Escape", {}, [](KeysPane& p) { p.beginRecording(), p.cancelRecording(); },
            { true, false }, false, false, ctrlAltB },
        { "begin, then a click on the recorder", {},
            [](KeysPane& p) { p.pressRecorder(), p.pressRecorder(); }, { true, false }, false, false,
            ctrlAltB },
        { "a free combination", {}, [](KeysPane& p) { p.beginRecording(), p.record(ctrlAltA); },
            { true, false }, false, false, ctrlAltA },
        { "a taken combination", { ctrlAltA }, [](KeysPane& p) { p.beginRecording(), p.record(ctrlAltA); },
            { true }, true, true, ctrlAltB },
        { "a taken one, then a free one", { ctrlAltA },
            [](KeysPane& p) { p.beginRecording(), p.record(ctrlAltA), p.record(ctrlAltB); }, { true, false },
            false, false, ctrlAltB },
        { "Delete with the default free", {},
            [](KeysPane& p) { p.beginRecording(), p.restoreDefaultShortcut(); }, { true, false }, false,
            false, lockScreen },
        { "Delete with the default taken", { lockScreen },
            [](KeysPane& p) { p.beginRecording(), p.restoreDefaultShortcut(); }, { true }, true, true,
            ctrlAltB },
        { "leaving the pane", {}, [](KeysPane& p) { p.beginRecording(), p.disappear(); }, { true, false },
            false, false, ctrlAltB },
        { "the shortcut switch", {}, [](KeysPane& p) { p.setDarkModeShortcutOn(false); }, { false }, false,
            false, ctrlAltB },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store([](LumivaneSettings& s) { s.darkModeShortcut = ctrlAltB; });
        taken = c.taken;
        makePane();
        // Posts made while storing the settings and building the pane do not belong to the action
        // under test.
        posts.clear();
        c.act(*pane);
        EXPECT_EQ(listening(), c.listening);
        EXPECT_EQ(pane->recording(), c.recording);
        // The capture has to follow the recording state; left active after the end, it would go on
        // swallowing keys.
        EXPECT_EQ(pane->capture()->isActive(), c.recording);
        EXPECT_EQ(model.settings().darkModeShortcut, c.stored);
        if (c.problem) {
            // Builds the expected text with the same function but a desktop that claims every
            // combination, so the wording is not repeated here.
            EXPECT_EQ(pane->shortcutProblem(),
                ShortcutConflict::reason(*c.taken.begin(), { .desktopUse = [](const KeyCombo&) {
                    return std::optional(ShortcutConflict::DesktopUse {
                        QStringLiteral("GNOME"), QStringLiteral("Lock screen") });
                } }).value_or(QString()));
            // Needed beside the comparison: if no reason came back, value_or would give an empty
            // text, and an empty problem would match it.
            EXPECT_TRUE(pane->shortcutProblem().startsWith(QStringLiteral("GNOME already uses ")));
        } else {
            EXPECT_EQ(pane->shortcutProblem(), QString());
        }
        // The pane goes before the next case changes the settings and the taken set that it reads.
        pane.reset();
    }
}

// Ctrl+Q and Ctrl+, are the panel's own keys: the recorder keeps listening with the reason, and the
// stored shortcut stays, whatever the desktop says of them.
TEST_F(KeysPaneTest, TheRecorderRefusesTheApplicationsOwnKeys)
{
    const struct
    {
        KeyCombo combo;
        const char* reason;
    } cases[] = {
        { KeyCombo(12, KeyCombo::control),
            "Lumivane already uses Ctrl+Q for \u201CQuit Lumivane\u201D. Press another." },
        { KeyCombo(43, KeyCombo::control),
            "Lumivane already uses Ctrl+Comma for \u201CSettings\u201D. Press another." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        store([](LumivaneSettings& s) { s.darkModeShortcut = ctrlAltB; });
        // With nothing claimed by the desktop, the refusal can come only from the application's
        // own keys.
        taken = {};
        makePane();
        pane->beginRecording();
        pane->record(c.combo);
        EXPECT_TRUE(pane->recording());
        EXPECT_EQ(pane->shortcutProblem(), QString::fromUtf8(c.reason));
        EXPECT_EQ(model.settings().darkModeShortcut, ctrlAltB);
        // Accepted without a second beginRecording, which shows that the refusal left the recorder
        // usable.
        pane->record(ctrlAltA);
        EXPECT_FALSE(pane->recording());
        EXPECT_EQ(model.settings().darkModeShortcut, ctrlAltA);
        pane.reset();
    }
}

TEST_F(KeysPaneTest, TheGrantIsAnnouncedOnlyWhenItArrives)
{
    SimulatedInputAccess& access = platform.simulatedInputAccess();
    access.setGranted(false);
    makePane();
    pane->appear();
    EXPECT_FALSE(pane->granted());
    EXPECT_TRUE(pane->isRechecking());

    const struct
    {
        bool granted;
        bool shown;
        // A running total, not a count for the step. The grant arriving adds one, a repeated true
        // or a loss adds nothing, and its return after the loss brings the total to 2.
        qsizetype announced;
    } steps[] = { { false, false, 0 }, { true, true, 1 }, { true, true, 1 }, { false, false, 1 },
        { true, true, 2 } };
    for (const auto& step : steps) {
        access.setGranted(step.granted);
        // Called by hand in place of the periodic recheck, as the virtual clock does not move
        // here.
        pane->refreshGrant();
        EXPECT_EQ(pane->granted(), step.shown);
        EXPECT_EQ(count(Notifications::accessibilityChanged), step.announced);
        // The recheck runs just as long as the grant is missing: it stops when the grant arrives
        // and starts again when it is lost.
        EXPECT_EQ(pane->isRechecking(), !step.granted);
    }
    pane->disappear();
    EXPECT_FALSE(pane->isRechecking());
}

TEST_F(KeysPaneTest, TheKeysSwitchSavesAnnouncesAndAsksForAMissingGrant)
{
    const struct
    {
        bool granted;
        bool on;
        // Only switching on without the grant asks for it; switching off, or having the grant
        // already, must not prompt.
        int requests;
    } cases[] = { { false, true, 1 }, { false, false, 0 }, { true, true, 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "granted " << c.granted << " on " << c.on);
        platform.simulatedInputAccess().setGranted(c.granted);
        // Stores the opposite value first, so the switch below makes a real change.
        store([&](LumivaneSettings& s) { s.interceptMediaKeys = !c.on; });
        makePane();
        // The prompt count belongs to the platform shared by the cases and keeps growing, so each
        // case compares against its own start.
        const int promptsBefore = platform.simulatedInputAccess().prompts();
        posts.clear();
        pane->setInterceptMediaKeys(c.on);
        EXPECT_EQ(model.settings().interceptMediaKeys, c.on);
        EXPECT_EQ(count(Notifications::keysChanged), 1);
        Testing::drainEvents();
        // The request waits a moment first.
        EXPECT_EQ(platform.simulatedInputAccess().prompts(), promptsBefore);
        platform.virtualClock().advance(200ms);
        // The prompt may need several turns of the event loop after the clock has moved, so it is
        // waited for rather than checked at once.
        if (c.requests) {
            EXPECT_TRUE(
                Testing::runUntil([&] { return platform.simulatedInputAccess().prompts() > promptsBefore; }));
        }
        // Draining once more lets a surplus prompt show up, both where one is expected and where
        // none is.
        Testing::drainEvents();
        EXPECT_EQ(platform.simulatedInputAccess().prompts(), promptsBefore + c.requests);
        pane.reset();
    }
    // Of the three cases one asks, so the recorded events must hold exactly one request from this
    // pane.
    const auto requested = Testing::recordedEvents(recorder, folder.path());
    const auto asked = std::count_if(requested.begin(), requested.end(), [](const QJsonObject& event) {
        return event.value(QStringLiteral("event")).toString() == QLatin1String("accessibility-requested")
            && event.value(QStringLiteral("from")).toString() == QLatin1String("keys-pane");
    });
    EXPECT_EQ(asked, 1);
}

TEST_F(KeysPaneTest, APinnedDisplayThatIsGoneStaysAChoiceAndNothingIsWrittenUntilOneIsChosen)
{
    addDisplay(1, 0xA001, QStringLiteral("Studio 27"));
    // The refresh is a coroutine; waiting for it makes sure the display just added is in the rows
    // read next.
    QCoro::waitFor(model.refresh(true, true));
    ASSERT_EQ(model.rows().size(), 1u);
    const QString connected = model.rows().front().id();
    const QString gone = QStringLiteral("10AC-B002-00002002");

    const struct
    {
        const char* name;
        std::optional<QString> pinned;
        // A pinned display that is gone is listed beside the connected one, which makes two;
        // otherwise the connected display is the only choice.
        qsizetype choices;
        QString shown;
    } cases[] = {
        { "nothing pinned", std::nullopt, 1, model.rows().front().name() },
        { "the connected one", connected, 1, model.rows().front().name() },
        { "one no longer connected", gone, 2, model.displayName(gone) + QStringLiteral(" — not connected") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store([&](LumivaneSettings& s) {
            s.keyTarget = KeyTarget::pinned;
            s.pinnedDisplay = c.pinned;
        });
        // Read after the settings are stored and before the pane exists, so a write caused by
        // merely opening the pane would show as a difference.
        const QByteArray before = file();
        makePane();
        VanesMenu& menu = *pane->pinnedMenu();
        EXPECT_EQ(menu.choices().size(), c.choices);
        EXPECT_EQ(menu.isOnlyChoice(), c.choices == 1);
        EXPECT_EQ(menu.currentLabel(), c.shown);
        EXPECT_EQ(model.settings().pinnedDisplay, c.pinned);
        EXPECT_EQ(file(), before);
        pane.reset();
    }

    // Choosing the connected display replaces the one that is gone.
    makePane();
    // The last case left the missing display pinned. The click opens the menu, and index 0 is the
    // connected display, so choosing it is a real change that must reach the file.
    pane->pinnedMenu()->click();
    pane->pinnedMenu()->list()->chooseAt(0);
    EXPECT_EQ(model.settings().pinnedDisplay, connected);
    EXPECT_TRUE(file().contains(connected.toUtf8()));
}

TEST_F(KeysPaneTest, AStepOutOfRangeShowsClampedAndIsNotWritten)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const struct
    {
        double stored;
        // The stored step held within 0.02 to 0.25: 3.0 shows as 0.25 and -0.5 as 0.02. NaN, which
        // no ordinary comparison catches, has to end at 0.02 as well.
        double shown;
        QString readout;
    } cases[] = {
        { 0.0625, 0.0625, QStringLiteral("6.25%") },
        { 0.125, 0.125, QStringLiteral("12.5%") },
        { 0.07, 0.07, QStringLiteral("7%") },
        { std::nan(""), 0.02, QStringLiteral("2%") },
        { infinity, 0.25, QStringLiteral("25%") },
        { -infinity, 0.02, QStringLiteral("2%") },
        { 3.0, 0.25, QStringLiteral("25%") },
        { -0.5, 0.02, QStringLiteral("2%") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        store([&](LumivaneSettings& s) { s.keyStep = c.stored; });
        makePane();
        EXPECT_EQ(pane->keyStep(), c.shown);
        EXPECT_EQ(pane->stepReadout(), c.readout);
        // Holds across the loop because neither storing nor showing a step writes. A correction
        // written back here would replace the user's value merely because the pane was opened.
        EXPECT_FALSE(written());
        pane.reset();
    }
    makePane();
    // A step set through the pane is rounded, 0.137 to 0.14, whereas a stored 0.0625 is shown as
    // it is.
    pane->setKeyStep(0.137);
    EXPECT_DOUBLE_EQ(model.settings().keyStep, 0.14);
    EXPECT_TRUE(written());
}

TEST_F(KeysPaneTest, TheOtherControlsWriteTheirSettingOrAct)
{
    makePane();
    pane->setKeyTarget(QStringLiteral("allDisplays"));
    EXPECT_EQ(model.settings().keyTarget, KeyTarget::allDisplays);
    // An unknown name is ignored: the target stays at allDisplays instead of falling back to some
    // default.
    pane->setKeyTarget(QStringLiteral("nowhere"));
    EXPECT_EQ(model.settings().keyTarget, KeyTarget::allDisplays);
    pane->toggleDarkMode();
    // Counted by the service handed over in makePane, so the pane passes the request on exactly
    // once.
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(pane->defaultShortcutKeys(),
        (QStringList {
            QStringLiteral("Ctrl"), QStringLiteral("Alt"), QStringLiteral("Super"), QStringLiteral("D") }));
}

} // namespace
} // namespace Lumivane
