/*
 * Drives PanelViewModel against simulated monitors, from cards, presets and footer commands to
 * notices and input picking. The panel reads its data from the app model and hands its actions to
 * the model, to optional PanelHooks callbacks or to signals, and the tests watch those three ends.
 * Work on the monitors is asynchronous, so most tests first refresh the model, then act, and then
 * run the event loop until a condition holds. The last tests join a real slider drag to the panel
 * and follow a level down to the bus, the gamma ramp and the saved settings.
 */
#include "Panel/PanelViewModel.h"

#include "AppModel/AppModelFixture.h"
#include "DisplayEngine/JournalFile.h"
#include "Panel/DisplayCheck.h"
#include "Panel/LevelSliderDrag.h"
#include "Panel/LevelSliderMath.h"
#include "Panel/MenuFooter.h"
#include "Platform/Simulated/SimulatedScene.h"

#include <QSignalSpy>

using namespace Lumivane;
using namespace Lumivane::Testing;

namespace {

class PanelViewModelTest : public AppModelTest
{
protected:
    // The index must be that of an existing card, as at() does not allow any other.
    QVariantMap card(PanelViewModel& panel, int index) { return panel.cards().at(index).toMap(); }

    // The refresh a showing started has ended.
    bool refreshesDone() { return finishedRuns >= 1; }

    // Counting starts when this is called. Call it after the setup's refresh() and before
    // showing(), or refreshesDone() may answer for the wrong run.
    void watchRefreshes()
    {
        QObject::connect(&model(), &AppModel::refreshRunFinished, [this](quint64) { ++finishedRuns; });
    }

    int finishedRuns = 0;

    // The preset sets the brightness of one display and nothing else. Each call makes a new id, so
    // two presets with equal values are still different ones.
    Preset preset(const QString& name, double brightness, const QString& key)
    {
        Preset preset;
        preset.id = QUuid::createUuid();
        preset.name = name;
        preset.symbol = QStringLiteral("sun.max");
        preset.values[key].brightness = brightness;
        return preset;
    }
};

} // namespace

TEST_F(PanelViewModelTest, CardsFollowWhatEachDisplayAnswers)
{
    addMonitor(101, QStringLiteral("DP-1"), 0xA001, QStringLiteral("Answers"));
    // With DDC off this monitor is connected but does not answer, which gives a "stuck" card with
    // a note in place of its sliders.
    addMonitor(102, QStringLiteral("DP-2"), 0xA002, QStringLiteral("Refuses"))
        ->setFault(SimulatedMonitor::Fault::DDCOff);
    refresh();
    PanelViewModel panel(model());
    ASSERT_EQ(panel.cardCount(), 2);

    struct Case
    {
        int index;
        const char* name;
        const char* body;
        int sliders;
        bool ruleAfter;
    };
    // The last card has no line after it, so the flag differs between the two rows for its
    // position and not for the fault.
    const Case cases[] = {
        { 0, "Answers", "levels", 2, true },
        { 1, "Refuses", "stuck", 0, false },
    };
    for (const Case& c : cases) {
        const QVariantMap shown = card(panel, c.index);
        EXPECT_EQ(shown.value("name").toString(), QString::fromUtf8(c.name));
        EXPECT_EQ(shown.value("body").toString(), QString::fromUtf8(c.body)) << c.name;
        EXPECT_EQ(shown.value("sliders").toList().size(), c.sliders) << c.name;
        EXPECT_EQ(shown.value("ruleAfter").toBool(), c.ruleAfter) << c.name;
    }
    const QVariantMap brightness = card(panel, 0).value("sliders").toList().at(0).toMap();
    EXPECT_EQ(brightness.value("level").toString(), "brightness");
    EXPECT_EQ(brightness.value("label").toString(), "Brightness");
    EXPECT_TRUE(brightness.value("value").isValid());
    EXPECT_EQ(card(panel, 1).value("stuckText").toString(), "Not answering its brightness control.");

    // "Dim in Software" turns the note into the software brightness slider, at full when unread.
    QSignalSpy changed(&panel, &PanelViewModel::changed);
    panel.dimInSoftware(card(panel, 1).value("key").toString());
    EXPECT_GE(changed.size(), 1);
    EXPECT_EQ(card(panel, 1).value("body").toString(), "softwareDimming");
    EXPECT_DOUBLE_EQ(card(panel, 1).value("sliders").toList().at(0).toMap().value("value").toDouble(), 1.0);
}

TEST_F(PanelViewModelTest, SliderLevelsGoThroughTheLevelQueue)
{
    addMonitor(101, QStringLiteral("DP-1"), 0xA001, QStringLiteral("Answers"));
    refresh();
    PanelViewModel panel(model());
    const QString key = keyOf(0xA001);
    double extra = -1;

    // A later level replaces an earlier one for the same display and control, so 0.25 gives way to
    // 0.3. Contrast has an entry of its own, because the control's name is part of the queue's
    // key.
    panel.setLevel(key, QStringLiteral("brightness"), 0.25);
    panel.setLevel(key, QStringLiteral("brightness"), 0.3);
    panel.setLevel(key, QStringLiteral("contrast"), 0.6);
    panel.setLevel(key, QStringLiteral("extra"), 0.9); // no setter given: nothing happens
    EXPECT_EQ(model().requestedLevels().at(key + QStringLiteral("|brightness")), 0.3);
    EXPECT_EQ(model().requestedLevels().at(key + QStringLiteral("|contrast")), 0.6);

    PanelHooks hooks;
    // Extra brightness does not take the queue's path: it goes straight to this hook, and the
    // panel above, which has none, ignored the same call.
    hooks.setExtraAmount = [&](double value, const QString&) { extra = value; };
    PanelViewModel withExtra(model(), hooks);
    withExtra.setLevel(key, QStringLiteral("extra"), 0.9);
    EXPECT_EQ(extra, 0.9);
}

TEST_F(PanelViewModelTest, ATappedPresetStaysLitUntilTheShowingsRefreshEnds)
{
    addMonitor(101, QStringLiteral("DP-1"), 0xA001, QStringLiteral("Answers"));
    refresh();
    const QString key = keyOf(0xA001);
    // The first preset is made from the brightness just read, so it matches the display and is lit
    // without a tap. The second, at 0.05, does not match.
    const double now = model().rows().front().brightness.value();
    model().setPresets(
        { preset(QStringLiteral("Now"), now, key), preset(QStringLiteral("Other"), 0.05, key) });
    std::vector<QString> applied;
    PanelHooks hooks;
    // The hook only records the name and changes no level. The display therefore still matches
    // "Now", which is why the light returns there once the tap is let go.
    hooks.applyPreset = [&](const Preset& p) { applied.push_back(p.name); };
    PanelViewModel panel(model(), hooks);

    const auto lit = [&] {
        QList<bool> flags;
        for (const QVariant& entry : panel.presets())
            flags.append(entry.toMap().value("lit").toBool());
        return flags;
    };
    EXPECT_EQ(lit(), (QList<bool> { true, false }));
    // The showing must come before the tap: it starts the refresh whose end clears the tapped
    // preset.
    panel.showing();
    panel.applyPreset(1);
    EXPECT_EQ(applied, std::vector<QString> { QStringLiteral("Other") });
    EXPECT_EQ(lit(), (QList<bool> { false, true }));
    // applied() becomes empty when that refresh ends, and from then on the light follows the
    // levels again.
    EXPECT_TRUE(runUntil([&] { return !panel.state().applied(); }));
    EXPECT_EQ(lit(), (QList<bool> { true, false }));

    panel.applyPreset(7); // no such preset
    EXPECT_EQ(applied.size(), 1u);
}

TEST_F(PanelViewModelTest, PresetGridRows)
{
    refresh();
    PanelViewModel panel(model());
    struct Case
    {
        int count;
        QList<int> rowSizes;
        double height;
        QString link;
    };
    // Three presets fill a row. The heights fit 46 for each row and 6 between rows: five presets
    // need two rows, 2 * 46 + 6 = 98, and nine need three, 3 * 46 + 2 * 6 = 150.
    const QList<Case> cases {
        { 0, {}, 0, QStringLiteral("New Preset…") },
        { 1, { 1 }, 46, QStringLiteral("Edit Presets…") },
        { 5, { 3, 2 }, 98, QStringLiteral("Edit Presets…") },
        { 9, { 3, 3, 3 }, 150, QStringLiteral("Edit Presets…") },
    };
    for (const Case& c : cases) {
        std::vector<Preset> presets;
        // Only the number of presets matters here, so their values belong to a key that no display
        // has.
        for (int i = 0; i < c.count; ++i)
            presets.push_back(preset(QString::number(i), 0.5, QStringLiteral("none")));
        model().setPresets(presets);
        QList<int> sizes;
        for (const QVariant& row : panel.presetRows())
            sizes.append(int(row.toList().size()));
        EXPECT_EQ(sizes, c.rowSizes) << c.count;
        EXPECT_EQ(panel.presetGridHeight(), c.height) << c.count;
        EXPECT_EQ(panel.presetLinkTitle(), c.link) << c.count;
    }
    EXPECT_EQ(panel.presetsPerRow(), 3);
    // Three buttons have two gaps of 6 between them, which leaves 280 of the 292, about 93.3 for
    // each.
    EXPECT_DOUBLE_EQ(panel.presetButtonWidth(292, panel.presetsPerRow()), (292 - 2 * 6) / 3.0);
}

TEST_F(PanelViewModelTest, CommandsCloseThePanelFirstUnlessTheyActInPlace)
{
    refresh();
    PanelViewModel panel(model());
    // All four signals write to this one list, so the comparison also checks their order: "close"
    // must come before the action it makes way for.
    QList<QString> happened;
    QObject::connect(
        &panel, &PanelViewModel::closeRequested, [&] { happened.append(QStringLiteral("close")); });
    QObject::connect(&panel, &PanelViewModel::commandRequested,
        [&](MenuCommand command) { happened.append(QStringLiteral("command %1").arg(int(command))); });
    QObject::connect(
        &panel, &PanelViewModel::urlRequested, [&](const QUrl& url) { happened.append(url.toString()); });
    QObject::connect(&panel, &PanelViewModel::revealRequested,
        [&](const QString& folder) { happened.append(QStringLiteral("reveal ") + folder); });

    struct Case
    {
        MenuCommand command;
        QStringList expected;
    };
    // Commands that open something elsewhere close the panel first. Dark mode and quitting only
    // pass the command on, and checking the displays is done by the panel itself, so it raises
    // none of these signals.
    const QList<Case> cases {
        { MenuCommand::openSettings,
            { "close", QStringLiteral("command %1").arg(int(MenuCommand::openSettings)) } },
        { MenuCommand::openPresets,
            { "close", QStringLiteral("command %1").arg(int(MenuCommand::openPresets)) } },
        { MenuCommand::toggleDarkMode,
            { QStringLiteral("command %1").arg(int(MenuCommand::toggleDarkMode)) } },
        { MenuCommand::quit, { QStringLiteral("command %1").arg(int(MenuCommand::quit)) } },
        { MenuCommand::checkDisplaysAgain, {} },
        { MenuCommand::openKeysSettings, { "close", "lumivane://settings/keys" } },
        { MenuCommand::revealSupportFolder, { "close", QStringLiteral("reveal ") + support.path() } },
    };
    for (const Case& c : cases) {
        happened.clear();
        // run() takes the command as a plain number, so the enum value is converted here and in
        // the expected texts alike.
        panel.run(int(c.command));
        EXPECT_EQ(happened, c.expected) << int(c.command);
    }
}

// "Check Displays Again" shows that it runs and what it found, on the footer's row and under the empty
// panel's button.
TEST_F(PanelViewModelTest, CheckingTheDisplaysAgainSaysThatItRunsAndWhatItFound)
{
    addMonitor(101, QStringLiteral("DP-1"), 0xA001, QStringLiteral("First"));
    addMonitor(102, QStringLiteral("DP-2"), 0xA002, QStringLiteral("Second"));
    refresh();
    PanelViewModel panel(model());
    // Finds the footer's row by its command and returns its note. A missing row gives "no row",
    // which cannot be mistaken for a row whose note is empty.
    const auto rowNote = [&] {
        for (const QVariant& entry : panel.footer()) {
            const QVariantMap row = entry.toMap();
            if (row.value(QStringLiteral("command")).toInt() == int(MenuCommand::checkDisplaysAgain))
                return row.value(QStringLiteral("subtitle")).toString();
        }
        return QStringLiteral("no row");
    };
    EXPECT_EQ(rowNote(), QString());
    EXPECT_EQ(panel.checkNote(), QString());

    // The call returns while the check is still under way, so the running state can be seen before
    // the event loop turns.
    panel.run(int(MenuCommand::checkDisplaysAgain));
    EXPECT_TRUE(panel.checking());
    EXPECT_EQ(rowNote(), QStringLiteral("Checking\u2026"));
    ASSERT_TRUE(runUntil([&] { return !panel.checking(); }));
    const QString found = QStringLiteral("Found %1 displays").arg(panel.cardCount());
    EXPECT_EQ(panel.cardCount(), 2);
    EXPECT_EQ(panel.checkNote(), found);
    EXPECT_EQ(rowNote(), found);
}

// A press while a check runs joins it: the displays are asked once, and the end is said once.
TEST_F(PanelViewModelTest, APressWhileTheCheckRunsJoinsIt)
{
    addMonitor(101, QStringLiteral("DP-1"), 0xA001, QStringLiteral("First"));
    addMonitor(102, QStringLiteral("DP-2"), 0xA002, QStringLiteral("Second"));
    refresh();
    DisplayCheck check(model());
    QSignalSpy finished(&check, &DisplayCheck::finished);
    // Counts the probes in the simulated platform's log of events. The log also holds those of the
    // setup's refresh, so the test works with differences.
    const auto probes = [&] { return events(QStringLiteral("probed")).size(); };

    const std::size_t before = probes();
    check.run();
    ASSERT_TRUE(runUntil([&] { return !check.isRunning(); }));
    // Lets events that are already queued be handled before the signals are counted.
    QCoreApplication::processEvents();
    const std::size_t once = probes() - before;
    // A check that asked no display would make the rest of the test meaningless.
    ASSERT_GT(once, 0u);
    ASSERT_EQ(finished.count(), 1);

    // The spy is made after the first check, so it counts only the runs that follow.
    QSignalSpy runs(&model(), &AppModel::refreshRunFinished);
    check.run();
    check.run();
    EXPECT_TRUE(check.isRunning());
    ASSERT_TRUE(runUntil([&] { return !check.isRunning(); }));
    // A look of its own runs after any that the presses queued, so what they started has ended with it.
    QCoro::waitFor(model().refresh(false, false));
    QCoreApplication::processEvents();
    EXPECT_EQ(runs.count(), 2) << "one for both presses, one for the look after them";
    // One end belongs to the first check and one to the two presses together; a press that did not
    // join would make it three.
    EXPECT_EQ(finished.count(), 2);
    EXPECT_EQ(check.note(), QStringLiteral("Found 2 displays"));
}

TEST_F(PanelViewModelTest, TheDarkModeRowSaysWhenThisDesktopCannotSwitch)
{
    for (const bool switchable : { true, false }) {
        PanelHooks hooks;
        // The flag is copied into the hook, so each panel keeps the answer of its own turn of the
        // loop.
        hooks.darkModeSwitchable = [switchable] { return switchable; };
        PanelViewModel panel(model(), hooks);
        // This text stays if the footer has no dark mode row, and then neither expected value
        // matches.
        QString subtitle = QStringLiteral("no row");
        for (const QVariant& entry : panel.footer()) {
            const QVariantMap row = entry.toMap();
            if (row.value(QStringLiteral("command")).toInt() == int(MenuCommand::toggleDarkMode))
                subtitle = row.value(QStringLiteral("subtitle")).toString();
        }
        EXPECT_EQ(subtitle, switchable ? QString() : MenuFooter::darkModeUnavailable()) << switchable;
    }
}

TEST_F(PanelViewModelTest, WhyLeadsToThatDisplayInSettings)
{
    addMonitor(102, QStringLiteral("DP-2"), 0xA002, QStringLiteral("Refuses"))
        ->setFault(SimulatedMonitor::Fault::DDCOff);
    refresh();
    PanelViewModel panel(model());
    QStringList happened;
    QObject::connect(
        &panel, &PanelViewModel::closeRequested, [&] { happened.append(QStringLiteral("close")); });
    QObject::connect(&panel, &PanelViewModel::displaySettingsRequested,
        [&](const QString& key) { happened.append(QStringLiteral("display ") + key); });
    // This signal is watched although none is expected: a general settings command sent along with
    // the display's own request would show up in the list.
    QObject::connect(&panel, &PanelViewModel::commandRequested,
        [&](MenuCommand command) { happened.append(QStringLiteral("command %1").arg(int(command))); });
    const QString key = card(panel, 0).value(QStringLiteral("key")).toString();
    // With an empty key the comparison below could hold without any display being named.
    ASSERT_FALSE(key.isEmpty());
    panel.explain(key);
    EXPECT_EQ(happened, (QStringList { QStringLiteral("close"), QStringLiteral("display ") + key }));
}

TEST_F(PanelViewModelTest, NoticesAndTheUpdateOffer)
{
    refresh();
    LumivaneSettings settings = model().settings();
    // The notice needs both settings: the keys wanted and the welcome already seen. With the grant
    // refused it is then the only one.
    settings.interceptMediaKeys = true;
    settings.hasSeenWelcome = true;
    model().setSettings(settings);
    bool granted = false;
    PanelHooks hooks;
    // The variable is captured by reference, so setting it to true later stands for the user
    // giving the grant while the panel is open.
    hooks.keysGranted = [&] { return granted; };
    PanelViewModel panel(model(), hooks);
    ASSERT_EQ(panel.notices().size(), 1);
    EXPECT_EQ(panel.notices().at(0).toMap().value("title").toString(), "Allow Input Access for the Keys…");

    // While shown the grant is read again once a second; its arrival is announced once.
    QSignalSpy arrived(&panel, &PanelViewModel::keysGrantArrived);
    watchRefreshes();
    panel.showing();
    EXPECT_EQ(panel.notices().size(), 1);
    granted = true;
    // Changing the variable tells the panel nothing; the notice goes away at the next reading, so
    // the event loop has to run until then.
    EXPECT_TRUE(runUntil([&] { return panel.notices().isEmpty(); }));
    EXPECT_EQ(arrived.size(), 1);
    // No update status has been set yet, so there is no row, and the variant is invalid rather
    // than an empty map.
    EXPECT_FALSE(panel.updateRow().isValid());

    UpdateStatus status;
    status.canUpdate = true;
    // The status holds the bare version, and the panel adds the rest: "2.1" becomes "v2.1
    // Available".
    status.availability = UpdateAvailability::available(QStringLiteral("2.1"));
    model().setUpdateStatus(status);
    const QVariantMap offer = panel.updateRow().toMap();
    EXPECT_EQ(offer.value("title").toString(), "v2.1 Available");
    EXPECT_EQ(offer.value("subtitle").toString(), "Click to learn more…");
    EXPECT_TRUE(offer.value("loud").toBool());
    // Runs the loop until the refresh started by showing() has ended, while the panel and the
    // local variables its hooks refer to still exist.
    EXPECT_TRUE(runUntil([&] { return !panel.state().applied() && refreshesDone(); }));
}

TEST_F(PanelViewModelTest, PickingAnInputSwitchesOnlyToAnotherListedOne)
{
    addMonitor(101, QStringLiteral("DP-1"), 0xA001, QStringLiteral("Answers"));
    refresh();
    const QString key = keyOf(0xA001);
    InputMenu::State state;
    state.choices = { { 0x0F, QStringLiteral("DisplayPort 1") }, { 0x11, QStringLiteral("HDMI 1") } };
    state.current = 0x0F;
    std::vector<int> switched;
    PanelHooks hooks;
    // Answers for the one known display and gives no state for any other key, which is what the
    // unknown key at the end relies on.
    hooks.inputState = [&](const QString& k) -> std::optional<InputMenu::State> {
        if (k == key)
            return state;
        return std::nullopt;
    };
    hooks.switchInput = [&](InputSource::Code code, const QString&) { switched.push_back(code); };
    hooks.canSwitchInput = [](const DisplayRow&) { return true; };
    LumivaneSettings settings = model().settings();
    DisplaySettings display = settings.settings(key);
    // Showing the input is a choice kept per display, so it goes into the settings before the
    // panel is built.
    display.showInputInMenu = true;
    settings.displays[key] = display;
    model().setSettings(settings);
    PanelViewModel panel(model(), hooks);

    const QVariantMap shown = panel.cards().at(0).toMap();
    EXPECT_TRUE(shown.value("showsInputRow").toBool());
    EXPECT_TRUE(shown.value("inputLoaded").toBool());
    EXPECT_EQ(shown.value("inputSelection").toInt(), 0x0F);
    EXPECT_EQ(shown.value("inputChoices").toList().size(), 2);

    // Only 0x11 is both listed and not current. 0x0F is already selected, and the other three are
    // not among the choices, so five picks lead to one switch.
    for (const int code : { 0x0F, 0xFFFF, 0x11, 0x12345, -1 })
        panel.pickInput(key, code);
    EXPECT_EQ(switched, std::vector<int> { 0x11 });
    panel.pickInput(QStringLiteral("unknown"), 0x11);
    EXPECT_EQ(switched.size(), 1u);
}

TEST_F(PanelViewModelTest, EachPresetCarriesTheHelpTextItsHookGives)
{
    const QString key = keyOf(0xA001);
    model().setPresets(
        { preset(QStringLiteral("Day"), 0.8, key), preset(QStringLiteral("Night"), 0.1, key) });
    // Takes the panel by reference so that a temporary one can be passed; it lives until the call
    // has returned.
    const auto helps = [](const PanelViewModel& panel) {
        QStringList texts;
        for (const QVariant& entry : panel.presets())
            texts.append(entry.toMap().value("help").toString());
        return texts;
    };
    // Without the hook each preset still has its entry, with an empty help text.
    EXPECT_EQ(helps(PanelViewModel(model())), (QStringList { QString(), QString() }));

    PanelHooks hooks;
    hooks.presetHelp = [](const Preset& p) { return p.name + QStringLiteral("\nline"); };
    EXPECT_EQ(helps(PanelViewModel(model(), hooks)),
        (QStringList { QStringLiteral("Day\nline"), QStringLiteral("Night\nline") }));
}

namespace {

// A brightness slider of the panel as the view binds it: the card's level and pending flag are passed
// in on every change, and each level the slider sets goes to the panel. Every read-out it shows is kept.
class BoundSlider
{
public:
    // Joins the drag and the panel in a loop: a drag sets a level, the model changes, the panel
    // says so, and bind() passes the card's new value back to the drag. The connections hold a
    // plain pointer to this object, so it must not be moved and the panel must not signal a change
    // after it is gone.
    BoundSlider(PanelViewModel& panel, QString key)
        : m_panel(panel)
        , m_key(std::move(key))
    {
        // Of the track's 109 units, 100 stand for the levels, so in press() and move() the level
        // 0.88 lies 88 units past the inset.
        m_drag.setTrackWidth(109);
        QObject::connect(&m_drag, &LevelSliderDrag::changed,
            [this](double level) { m_panel.setLevel(m_key, QStringLiteral("brightness"), level); });
        // Keeps every read-out and not just the last, because a thumb that jumps back for a moment
        // would be missed by looking at the end result.
        QObject::connect(&m_drag, &LevelSliderDrag::levelChanged, [this] { shown.append(m_drag.readout()); });
        QObject::connect(&panel, &PanelViewModel::changed, [this] { bind(); });
        bind();
    }

    // Presses or moves the pointer to the level, away from the thumb.
    void press(double level) { m_drag.press(LevelSliderMath::inset + level * 100, 109); }
    void move(double level) { m_drag.move(LevelSliderMath::inset + level * 100, 109); }
    void release() { m_drag.release(); }
    QString readout() const { return m_drag.readout(); }

    QStringList shown;

private:
    // Copies the value and pending flag of this display's first slider into the drag. If no card
    // has the key the drag keeps what it had, and for a card without sliders value(0) gives an
    // invalid variant instead of failing.
    void bind()
    {
        for (const QVariant& entry : m_panel.cards()) {
            const QVariantMap card = entry.toMap();
            if (card.value("key").toString() != m_key)
                continue;
            const QVariantMap slider = card.value("sliders").toList().value(0).toMap();
            m_drag.setValueVariant(slider.value("value"));
            m_drag.setPending(slider.value("pending").toBool());
        }
    }

    // Held by reference, so the panel must be declared before the slider and outlive it.
    PanelViewModel& m_panel;
    const QString m_key;
    LevelSliderDrag m_drag;
};

} // namespace

// The moments at which a drag can meet other work on the bus: its own unfinished writes, the reads
// of a refresh that began earlier, or writes that fail.
enum class ThumbCase
{
    releasedBeforeTheWritesEnd,
    dragDuringTheOpeningRefresh,
    failedWrite,
};

// Adds the case as a parameter to the panel's fixture, so one test body runs for each
// interleaving.
class ThumbTest : public PanelViewModelTest, public testing::WithParamInterface<ThumbCase>
{
};

TEST_P(ThumbTest, TheThumbShowsTheNewestLevelAskedUntilItIsWritten)
{
    const ThumbCase c = GetParam();
    addMonitor(101, QStringLiteral("DP-1"), 0xA001, QStringLiteral("Answers"));
    refresh();
    // Called after the first refresh, so the count covers only what the test itself starts.
    watchRefreshes();
    PanelViewModel panel(model());
    BoundSlider slider(panel, keyOf(0xA001));
    // 50 is the level the simulated monitor starts with; the failed write has to come back to it
    // at the end.
    ASSERT_EQ(slider.readout(), "50");

    // While the gate is closed, requests to this monitor wait on the bus. That fixes the order of
    // events, which would otherwise depend on timing.
    gates[101]->close();
    if (c == ThumbCase::dragDuringTheOpeningRefresh) {
        // The opening refresh's reads wait on the bus when the drag begins.
        panel.showing();
        ASSERT_TRUE(runUntil([&] { return gates[101]->waiting() > 0; }));
    }
    // The fault is set while the gate is closed and before the press, so no write can reach the
    // monitor first.
    if (c == ThumbCase::failedWrite)
        monitors[101]->setFault(SimulatedMonitor::Fault::WriteError);
    slider.press(0.88);
    // Waits until a request is held before the drag goes on, so the move to 0.7 comes while
    // earlier work is unfinished. In the opening refresh case the waiting reads already satisfy
    // this.
    ASSERT_TRUE(runUntil([&] { return gates[101]->waiting() > 0; }));
    slider.move(0.7);
    slider.release();
    EXPECT_EQ(slider.readout(), "70") << "released, the writes held on the bus";
    // The read-outs up to the release rightly include 88; from here on only 70 may appear in the
    // cases where the write succeeds.
    slider.shown.clear();

    gates[101]->open();
    // The queue is empty once the last level asked for has been dealt with, whether it was written
    // or failed.
    ASSERT_TRUE(runUntil([&] { return model().drainingLevels().empty(); }));
    if (c == ThumbCase::dragDuringTheOpeningRefresh) {
        // The reads that began before the drag may return after the writes, so the refresh has to
        // end too before the thumb is judged.
        ASSERT_TRUE(runUntil([&] { return refreshesDone(); }));
    }
    if (c == ThumbCase::failedWrite) {
        // Nothing reached the monitor: once it answers again, the thumb shows what it says.
        EXPECT_NE(slider.readout(), "70");
        monitors[101]->setFault(SimulatedMonitor::Fault::None);
        // Reads the monitor again now that it answers. It still holds 50, as neither 88 nor 70 was
        // written.
        QCoro::waitFor(model().recheck(true));
        EXPECT_EQ(slider.readout(), "50");
        return;
    }
    EXPECT_EQ(slider.readout(), "70");
    // A 50 here would be an old reading shown over the user's level, and an 88 the first write
    // overtaking the newer one.
    for (const QString& readout : slider.shown)
        EXPECT_EQ(readout, "70") << "the thumb never went back";
    // The level must agree in the model's row and in the settings, not only on the thumb.
    EXPECT_EQ(model().rows().front().brightness, 0.7);
    EXPECT_EQ(model().settings().settings(keyOf(0xA001)).brightness, 0.7);
}

INSTANTIATE_TEST_SUITE_P(Interleavings, ThumbTest,
    testing::Values(ThumbCase::releasedBeforeTheWritesEnd, ThumbCase::dragDuringTheOpeningRefresh,
        ThumbCase::failedWrite));

TEST_F(PanelViewModelTest, ADisplayDimmedInSoftwareDimsAtOnceAsItsSliderMoves)
{
    // The simulated machine a newcomer gets: its "Office 24" refuses DDC/CI.
    ASSERT_EQ(SimulatedScene::apply(SimulatedScene::defaultScene(), platform), std::nullopt);
    // The journal goes into the test's own support folder. GammaState is shared by the whole
    // process, so it is pointed there before any dimming happens.
    const QString journal = support.filePath(QStringLiteral("gamma-journal.json"));
    GammaState::shared().configure(journal);
    refresh();
    PanelViewModel panel(model());
    // The scene decides the display's key, so it is looked up by the name on the card.
    QString key;
    for (const QVariant& entry : panel.cards()) {
        if (entry.toMap().value("name").toString() == QStringLiteral("Office 24"))
            key = entry.toMap().value("key").toString();
    }
    ASSERT_FALSE(key.isEmpty());
    panel.dimInSoftware(key);
    BoundSlider slider(panel, key);
    // No software level has been set yet, so the slider starts at full.
    ASSERT_EQ(slider.readout(), "100");

    // One gesture and its outcome. Without a move it is a click, and the level is that of the
    // press; with one, the move's level counts.
    struct Step
    {
        const char* what;
        double press;
        std::optional<double> move;
        const char* readout;
        double level;
    };
    const Step steps[] = {
        { "a click", 0.4, std::nullopt, "40", 0.4 },
        { "a drag", 0.8, 0.3, "30", 0.3 },
    };
    for (const Step& step : steps) {
        slider.press(step.press);
        if (step.move)
            slider.move(*step.move);
        slider.release();
        // The ramp, the journal and the settings are read only after the queue is empty, when the
        // gesture's last level has gone through.
        ASSERT_TRUE(runUntil([&] { return model().drainingLevels().empty(); })) << step.what;
        EXPECT_EQ(slider.readout(), QString::fromUtf8(step.readout)) << step.what;
        // 103 is this display's number in the simulated gamma tables, and the journal uses the
        // same one.
        const std::optional<GammaRamp> ramp = platform.simulatedGammaTables().ramp(103);
        ASSERT_TRUE(ramp && !ramp->red.empty()) << step.what;
        // Dimming scales the ramp, so its last and brightest entry equals the level: 0.4 after the
        // click and 0.3 after the drag.
        EXPECT_NEAR(ramp->red.back(), step.level, 1e-6) << step.what;
        EXPECT_NEAR(JournalFile::read(journal)[103], step.level, 1e-9) << step.what;
        // The settings are read from the file and not from the model, which shows that the level
        // was really saved.
        const QJsonObject saved
            = QJsonDocument::fromJson(readFile(support.filePath(QStringLiteral("settings.json")))).object();
        EXPECT_NEAR(saved.value("displays").toObject().value(key).toObject().value("brightness").toDouble(),
            step.level, 1e-9)
            << step.what;
    }
    // The dimming and the journal's path belong to the process and not to this fixture, so both
    // are put back for the tests that follow.
    SoftwareDimmer::resetAll();
    GammaState::shared().configure({});
}
