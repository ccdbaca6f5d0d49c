/*
 * Checks the words of the eight panes and how a SettingsView moves between them, watching its
 * signals and state without drawing a page. The text tests are tables and loops over
 * SettingsPaneTexts. The others make a view over the fixture's model; `show` is the point from
 * which the pending pane is taken up, the resume pane is written and pane models are made. A pane
 * is then asked for by rail row, by guide link or through the model. Time moves only when a test
 * advances the virtual clock, and events are processed afterwards so that what fell due is
 * delivered.
 */
#include "Settings/SettingsView.h"

#include "AppModel/AppModel.h"
#include "Deck/SavedToast.h"
#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/Notifications.h"
#include "Settings/PaneModel.h"
#include "Settings/SettingsModelFixture.h"
#include "Settings/SettingsPaneTexts.h"
#include "Settings/SettingsUpdateResume.h"
#include "Simulated/SimulatedPlatform.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace Lumivane {
namespace {

using namespace std::chrono_literals;

class SettingsViewTest : public Testing::SettingsModelFixture
{
protected:
    void TearDown() override { qunsetenv("LUMIVANE_SUPPORT_DIR"); }

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Without the variable the model would place its files elsewhere than in `folder`.
        ASSERT_TRUE(supportSet);
        platform.virtualClock().setAutoAdvance(false);
        // The resume pane is static and outlasts a test, so each test starts from a known one.
        SettingsUpdateResume::setPane(SettingsPane::about);
    }
};

QStringList scrolls(const QSignalSpy& spy)
{
    QStringList anchors;
    for (const QList<QVariant>& call : spy)
        anchors.append(call.first().toString());
    return anchors;
}

// The ids are also what a resume receipt holds, so a renamed one would no longer match an older
// receipt. `rawValue` and `settingsPane` must undo each other.
TEST(SettingsPaneTextsTest, IdsAreTheEightPanesExactlyAsWritten)
{
    const QList<SettingsPane> rail = SettingsPaneTexts::railOrder();
    QStringList ids;
    for (const SettingsPane pane : rail) {
        ids.append(rawValue(pane));
        EXPECT_EQ(settingsPane(rawValue(pane)), pane);
    }
    EXPECT_EQ(
        ids, QStringList({ "general", "displays", "sound", "keys", "presets", "schedules", "log", "about" }));

    // Matching is exact: another case, a stray space or a near name gives nothing, not a default
    // pane.
    for (const char* text : { "General", "LOG", " log", "log ", "", "display-log", "keyboard", "settings" })
        EXPECT_EQ(settingsPane(QString::fromUtf8(text)), std::nullopt) << text;
}

TEST(SettingsPaneTextsTest, EveryPaneHasItsWordsAndARelatedPane)
{
    // Listed in rail order, since each is matched by index. The sizes are compared first, so
    // `symbols[index]` cannot run past the end.
    const QStringList symbols { "gearshape", "display", "speaker.wave.2", "keyboard", "square.grid.2x2",
        "clock", "list.bullet.rectangle", "info.circle" };
    const QList<SettingsPane> rail = SettingsPaneTexts::railOrder();
    ASSERT_EQ(rail.size(), symbols.size());
    for (qsizetype index = 0; index < rail.size(); ++index) {
        const SettingsPane pane = rail[index];
        SCOPED_TRACE(rawValue(pane).toStdString());
        EXPECT_FALSE(SettingsPaneTexts::title(pane).isEmpty());
        EXPECT_EQ(SettingsPaneTexts::symbol(pane), symbols[index]);
        EXPECT_FALSE(SettingsPaneTexts::summary(pane).isEmpty());
        EXPECT_FALSE(SettingsPaneTexts::instructions(pane).isEmpty());
        EXPECT_FALSE(SettingsPaneTexts::related(pane).isEmpty());
        EXPECT_FALSE(SettingsPaneTexts::related(pane).contains(pane));
    }
    EXPECT_EQ(SettingsPaneTexts::instructions(SettingsPane::general).size(), 6);
    EXPECT_EQ(SettingsPaneTexts::instructions(SettingsPane::about).size(), 2);
    EXPECT_EQ(SettingsPaneTexts::related(SettingsPane::displays),
        QList<SettingsPane>({ SettingsPane::sound, SettingsPane::keys }));
}

TEST(SettingsPaneTextsTest, UpAndDownOnTheRailStopAtItsEnds)
{
    // Steps are counted in rail order and held at the ends. Sound is at index 2, so 2 more gives
    // presets at 4; schedules at 5 with -9 would be -4 and is held at 0, general.
    const struct
    {
        SettingsPane from;
        int step;
        SettingsPane to;
    } cases[] = {
        { SettingsPane::general, 1, SettingsPane::displays },
        { SettingsPane::displays, -1, SettingsPane::general },
        { SettingsPane::general, -1, SettingsPane::general },
        { SettingsPane::about, 1, SettingsPane::about },
        { SettingsPane::log, 1, SettingsPane::about },
        { SettingsPane::keys, 0, SettingsPane::keys },
        { SettingsPane::sound, 2, SettingsPane::presets },
        { SettingsPane::schedules, -9, SettingsPane::general },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsPaneTexts::railNeighbour(c.from, c.step), c.to)
            << rawValue(c.from).toStdString() << ' ' << c.step;
}

TEST(SettingsPaneTextsTest, NoWordNamesAnotherSystemOrABrand)
{
    // Word boundaries keep short names from matching inside longer words, and the match minds
    // case, so "dock" in lower case passes.
    static const QRegularExpression foreign(QStringLiteral(
        R"(\bMac\b|macOS|Finder|\bDock\b|Touch ID|Apple|Control Center|Touch Bar|System Settings|\bLG\b)"));
    for (const SettingsPane pane : SettingsPaneTexts::railOrder()) {
        QStringList texts { SettingsPaneTexts::title(pane), SettingsPaneTexts::summary(pane) };
        texts += SettingsPaneTexts::instructions(pane);
        for (const QString& text : texts)
            EXPECT_FALSE(foreign.match(text).hasMatch()) << text.toStdString();
    }
}

// The application lives in the desktop's tray; no pane sends the reader to a menu bar.
TEST(SettingsPaneTextsTest, TextsNameTheTrayNotAMenuBar)
{
    for (const SettingsPane pane : SettingsPaneTexts::railOrder()) {
        QStringList texts { SettingsPaneTexts::title(pane), SettingsPaneTexts::summary(pane) };
        texts += SettingsPaneTexts::instructions(pane);
        for (const QString& text : texts)
            EXPECT_FALSE(text.contains(QStringLiteral("menu bar"), Qt::CaseInsensitive))
                << text.toStdString();
    }
    // The loop above would pass if no text named either place, so one guide is asked for the tray
    // outright.
    const QStringList general = SettingsPaneTexts::instructions(SettingsPane::general);
    EXPECT_TRUE(general.first().contains(QStringLiteral("in the tray"))) << general.first().toStdString();
    // Where the desktop shows no tray, no guide sends the reader to one.
    for (const SettingsPane pane : SettingsPaneTexts::railOrder())
        for (const QString& line : SettingsPaneTexts::instructions(pane, QLocale(), false))
            EXPECT_FALSE(line.contains(QStringLiteral("tray"), Qt::CaseInsensitive)) << line.toStdString();
}

// One step of the window's life: how it was made and shown, then one request.
struct NavigationCase
{
    const char* name;
    SettingsPane madeWith;
    // Asked for before the window was made.
    std::optional<SettingsPane> pendingBefore;
    bool guideOpen;
    // Run once the window is shown and the guide is as the case wants it, so its effect stands
    // apart from that of the opening.
    std::function<void(SettingsView&, AppModel&)> request;
    SettingsPane shown;
    bool guideOpenAfter;
    QStringList scrolls;
};

TEST_F(SettingsViewTest, NavigationTable)
{
    const auto nothing = [](SettingsView&, AppModel&) {};
    // The pane is captured by value, as the returned function outlives the helper's parameter.
    const auto pending = [](SettingsPane pane) {
        return [pane](SettingsView&, AppModel& model) { model.setPendingPane(pane); };
    };
    const auto choose = [](const char* pane) {
        return [pane](SettingsView& view, AppModel&) { view.choose(QString::fromUtf8(pane)); };
    };
    const auto link = [](const char* pane) {
        return [pane](SettingsView& view, AppModel&) { view.navigate(QString::fromUtf8(pane)); };
    };
    // A real switch closes the guide and scrolls to "top". For the pane already shown nothing
    // scrolls, and the ways differ: a rail row or a pending pane leaves the guide open, a guide
    // link closes it. An id that matches no pane changes nothing.
    const NavigationCase cases[] {
        { "opens on the pane asked for", SettingsPane::log, std::nullopt, false, nothing, SettingsPane::log,
            false, {} },
        { "a pending pane set before the window wins", SettingsPane::general, SettingsPane::log, false,
            nothing, SettingsPane::log, false, {} },
        { "a pending pane switches and closes the guide", SettingsPane::displays, std::nullopt, true,
            pending(SettingsPane::keys), SettingsPane::keys, false, { "top" } },
        { "the pane already shown only clears the pending one", SettingsPane::displays, std::nullopt, true,
            pending(SettingsPane::displays), SettingsPane::displays, true, {} },
        { "a rail row", SettingsPane::general, std::nullopt, true, choose("schedules"),
            SettingsPane::schedules, false, { "top" } },
        { "the rail row of the pane shown", SettingsPane::general, std::nullopt, true, choose("general"),
            SettingsPane::general, true, {} },
        { "an id in the wrong case", SettingsPane::general, std::nullopt, false, choose("Keys"),
            SettingsPane::general, false, {} },
        { "a guide link navigates and closes the guide", SettingsPane::displays, std::nullopt, true,
            link("keys"), SettingsPane::keys, false, { "top" } },
        { "a guide link to the pane shown closes the guide", SettingsPane::about, std::nullopt, true,
            link("about"), SettingsPane::about, false, {} },
    };
    for (const NavigationCase& step : cases) {
        SCOPED_TRACE(step.name);
        // No case ends on presets, so the later check of the resume pane proves that this view
        // wrote it.
        SettingsUpdateResume::setPane(SettingsPane::presets);
        model.setPendingPane(step.pendingBefore);
        SettingsView view(model, platform.virtualClock(), step.madeWith);
        view.show();
        if (step.guideOpen)
            view.openGuide();
        // The spy starts here so that scrolls asked for by the showing or the guide are not
        // counted as the request's.
        QSignalSpy scrolled(&view, &SettingsView::scrollRequested);

        step.request(view, model);
        EXPECT_EQ(view.currentPane(), step.shown);
        EXPECT_EQ(view.paneName(), rawValue(step.shown));
        EXPECT_EQ(view.title(), SettingsPaneTexts::title(step.shown));
        EXPECT_EQ(view.showingHelp(), step.guideOpenAfter);
        EXPECT_EQ(model.pendingPane(), std::nullopt);
        EXPECT_EQ(SettingsUpdateResume::pane(), step.shown);
        EXPECT_EQ(scrolls(scrolled), step.scrolls);
    }
}

TEST_F(SettingsViewTest, TheResumePaneOutlivesTheWindow)
{
    {
        SettingsView view(model, platform.virtualClock(), SettingsPane::keys);
        EXPECT_EQ(SettingsUpdateResume::pane(), SettingsPane::about) << "written once shown, not before";
        view.show();
        view.choose(QStringLiteral("log"));
        view.close();
        // Asked of a closed view, this must reach neither the current pane nor the resume pane
        // checked after the block.
        view.choose(QStringLiteral("sound"));
        EXPECT_EQ(view.currentPane(), SettingsPane::log) << "a closed window goes nowhere";
    }
    EXPECT_EQ(SettingsUpdateResume::pane(), SettingsPane::log);
    // A closed window leaves the pending pane to the next one.
    model.setPendingPane(SettingsPane::sound);
    EXPECT_EQ(model.pendingPane(), SettingsPane::sound);
}

TEST_F(SettingsViewTest, TheLaunchPlaceIsScrolledToSixTenthsOfASecondAfterTheFirstShowing)
{
    // The last argument is the launch place, the anchor to scroll to; the empty one before it
    // gives no pane models.
    SettingsView view(model, platform.virtualClock(), SettingsPane::general, {}, QStringLiteral("windows"));
    QSignalSpy scrolled(&view, &SettingsView::scrollRequested);
    // The wait runs from the showing, so time that passes before it must not count.
    platform.virtualClock().advance(1s);
    EXPECT_TRUE(scrolled.isEmpty()) << "not before the page shows";

    view.show();
    // A second `show` must not start a second wait; the final count of 1 checks it.
    view.show();
    // 599 ms and then 1 ms stop on each side of the limit of 600. Events are processed before each
    // look, since an empty spy would otherwise prove little.
    platform.virtualClock().advance(599ms);
    QCoreApplication::processEvents();
    EXPECT_TRUE(scrolled.isEmpty());
    platform.virtualClock().advance(1ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(scrolls(scrolled), QStringList { "windows" });
    platform.virtualClock().advance(5s);
    QCoreApplication::processEvents();
    EXPECT_EQ(scrolled.size(), 1);

    // Every window of the run goes there; one closed during the wait does not.
    SettingsView second(model, platform.virtualClock(), SettingsPane::general, {}, QStringLiteral("windows"));
    QSignalSpy secondScrolled(&second, &SettingsView::scrollRequested);
    second.show();
    // `second` and `closing` wait on the same clock, so one advance tests both.
    SettingsView closing(
        model, platform.virtualClock(), SettingsPane::general, {}, QStringLiteral("windows"));
    QSignalSpy closingScrolled(&closing, &SettingsView::scrollRequested);
    closing.show();
    closing.close();
    platform.virtualClock().advance(600ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(scrolls(secondScrolled), QStringList { "windows" });
    EXPECT_TRUE(closingScrolled.isEmpty());

    // Without a launch place nothing scrolls.
    SettingsView plain(model, platform.virtualClock(), SettingsPane::general);
    QSignalSpy plainScrolled(&plain, &SettingsView::scrollRequested);
    plain.show();
    platform.virtualClock().advance(1s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(plainScrolled.isEmpty());
}

// Writes its making, appearing, leaving and deletion into a list owned by the test, which gives
// one order of events across all the models. The list is held by reference and must outlive them.
class RecordingPaneModel final : public PaneModel
{
public:
    RecordingPaneModel(QString name, QStringList& log, QObject* parent)
        : PaneModel(parent)
        , m_name(std::move(name))
        , m_log(log)
    {
        m_log.append(QStringLiteral("make ") + m_name);
        // `destroyed` is sent from QObject's destructor, when this class's own members are gone.
        // So the function holds its own copy of the name and a reference to the list itself, and
        // does not go through `this`.
        connect(this, &QObject::destroyed,
            [&log = m_log, name = m_name] { log.append(QStringLiteral("delete ") + name); });
    }

    void appear() override { m_log.append(QStringLiteral("appear ") + m_name); }
    void disappear() override { m_log.append(QStringLiteral("disappear ") + m_name); }

private:
    const QString m_name;
    QStringList& m_log;
};

TEST_F(SettingsViewTest, EachPaneModelAppearsAndLeavesWithItsPane)
{
    // Declared before the view, so it is still there when the view and its models are destroyed.
    QStringList log;
    QList<QObject*> parents;
    // The sound pane's model lives elsewhere.
    const SettingsView::PaneModels models = [&](SettingsPane pane, QObject* parent) -> PaneModel* {
        parents.append(parent);
        // Null is a valid answer: the view then shows the pane with no pane model.
        if (pane == SettingsPane::sound)
            return nullptr;
        return new RecordingPaneModel(rawValue(pane), log, parent);
    };
    // Dropped models are deleted later, through the event queue. Sending just those events fixes
    // the moment at which "delete" enters the log.
    const auto deleteDropped = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };

    // The pending pane goes before the one given to the constructor, so the log has no entry for
    // general.
    model.setPendingPane(SettingsPane::displays);
    SettingsView view(model, platform.virtualClock(), SettingsPane::general, models);
    QSignalSpy modelChanged(&view, &SettingsView::paneModelChanged);
    EXPECT_TRUE(log.isEmpty()) << "nothing is made before the page shows";
    EXPECT_EQ(view.paneModel(), nullptr);

    view.show();
    EXPECT_EQ(log, QStringList({ "make displays", "appear displays" }));
    EXPECT_NE(view.paneModel(), nullptr);
    EXPECT_EQ(parents, QList<QObject*> { &view });

    // Already shown, so it adds nothing to the log or to the count of changes.
    view.choose(QStringLiteral("displays"));
    view.choose(QStringLiteral("log"));
    deleteDropped();
    view.choose(QStringLiteral("sound"));
    EXPECT_EQ(view.paneModel(), nullptr);
    deleteDropped();
    view.choose(QStringLiteral("about"));
    view.close();
    view.close();
    EXPECT_EQ(view.paneModel(), nullptr);
    deleteDropped();
    // The old model disappears before the new one is made, but is deleted after the new one has
    // appeared.
    EXPECT_EQ(log,
        QStringList({ "make displays", "appear displays", "disappear displays", "make log", "appear log",
            "delete displays", "disappear log", "delete log", "make about", "appear about", "disappear about",
            "delete about" }));
    // Displays, log, none for sound, about, and none on closing make five; the second `close` adds
    // nothing.
    EXPECT_EQ(modelChanged.size(), 5);
}

TEST_F(SettingsViewTest, TheSaveProblemSaysWhatIsLost)
{
    // This message already ends in a full stop, so none is added; the next one lacks it and gets
    // it.
    EXPECT_EQ(SettingsView::saveProblemSentence(QStringLiteral("settings.json could not be written.")),
        QStringLiteral("settings.json could not be written. Changes made now are lost when Lumivane quits "
                       "unless saving works again."));
    // The model's own message ends without a full stop.
    EXPECT_EQ(
        SettingsView::saveProblemSentence(QStringLiteral("Lumivane couldn't save your settings: denied")),
        QStringLiteral(
            "Lumivane couldn't save your settings: denied. Changes made now are lost when Lumivane "
            "quits unless saving works again."));
    SettingsView view(model, platform.virtualClock(), SettingsPane::general);
    EXPECT_EQ(view.saveProblem(), QString());
    EXPECT_EQ(SettingsView::revealTitle(), QStringLiteral("Show in File Manager"));
    EXPECT_TRUE(SettingsView::version().startsWith(u'v'));
}

TEST_F(SettingsViewTest, TheRailFootFollowsTheDisplays)
{
    SettingsView view(model, platform.virtualClock(), SettingsPane::general);
    // The simulated machine starts without displays, which counts as needing attention.
    EXPECT_EQ(view.statusLine(), QStringLiteral("No displays found"));
    EXPECT_TRUE(view.needsAttention());
    QSignalSpy changed(&view, &SettingsView::statusChanged);
    LumivaneSettings settings = model.settings();
    // Flipped, so the new settings differ from the stored ones whatever the default is. One signal
    // is expected although no display has changed.
    settings.showInDock = !settings.showInDock;
    model.setSettings(settings);
    EXPECT_EQ(changed.size(), 1);
}

TEST_F(SettingsViewTest, TheWindowHasOneSavedStampOnTheClock)
{
    SettingsView view(model, platform.virtualClock(), SettingsPane::general);
    view.saved().show();
    EXPECT_TRUE(view.saved().isVisible());
    // Exactly the hold time is enough: the stamp is gone when it ends, not at some later moment.
    platform.virtualClock().advance(SavedToast::holdTime);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.saved().isVisible());
}

} // namespace
} // namespace Lumivane
