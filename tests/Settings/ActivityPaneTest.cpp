/*
 * Checks the activity pane from its lock to its view: when it may read the log, which read it
 * shows and what it tells the user. Most tests drive a real lock with a simulated owner check and
 * a virtual clock, and hand the pane a reader that records each request; two use the real log to
 * see that new writes arrive. A read starts once the pane is on screen and unlocked, and its
 * result comes back through the event loop, so tests wait for the loaded signal or drain events
 * before they look. The second half loads the QML view offscreen, in light and dark, on top of the
 * same fixture.
 */
#include "Settings/ActivityPane.h"

#include "Deck/Appearance.h"
#include "Lumivane/AppTestSupport.h"
#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/LogLock.h"
#include "LumivaneCore/OwnerAuthenticator.h"
#include "Platform/Simulated/SimulatedOwnerCheck.h"
#include "Platform/Simulated/VirtualClock.h"
#include "Settings/ActivityDayList.h"
#include "Settings/ActivityRowList.h"
#include "common/QtWarnings.h"
#include "common/RunUntil.h"

#include <QMutex>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <thread>

namespace Lumivane {
namespace {

using Outcome = OwnerCheck::Outcome;
using Testing::runUntil;

const QTimeZone berlin("Europe/Berlin");
const QDateTime now(QDate(2026, 1, 7), QTime(9, 0), berlin);

// A reader that records what it was asked, on whichever thread it runs; it can be held until released.
struct SpyReader
{
    // Takes the lock because a read on another thread may be appending while the test looks.
    QList<qint64> asked() const
    {
        QMutexLocker locker(&lock);
        return m_asked;
    }

    ActivityPane::Reader reader()
    {
        // The function keeps a pointer to this object, which therefore has to outlive every read;
        // the fixture waits for the thread pool before it lets go.
        return [this](qint64 days) {
            QList<ActivityEntry> result;
            {
                // Recording the request and copying the entries share one lock, so once asked()
                // shows a read, its answer is fixed. A test can then change the entries for the
                // next read without altering this one.
                QMutexLocker locker(&lock);
                m_asked.append(days);
                result = entries;
            }
            if (held)
                gate.acquire();
            return result;
        };
    }

    mutable QMutex lock;
    QList<qint64> m_asked;
    QList<ActivityEntry> entries;
    // Atomic because the test switches it while reads on other threads look at it.
    std::atomic<bool> held = false;
    // Each permit lets one held read go on.
    QSemaphore gate;
};

ActivityEntry entryAt(const QDateTime& started, const QString& subject)
{
    // The same instant fills both time fields, and the fresh id keeps entries made from equal
    // arguments apart.
    return { ActivityEntry::newId(), ActivityKind::brightness, subject, 0.4, 0.75, std::nullopt, started,
        started, 1 };
}

class ActivityPaneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // One entry a minute old and one a day old, so a full read gives two days, Today and
        // Yesterday.
        spy.entries = { entryAt(now.addSecs(-60), QStringLiteral("Studio")),
            entryAt(now.addDays(-1), QStringLiteral("Desk")) };
    }
    void TearDown() override
    {
        // Order matters: reads that start from here on no longer wait, the permits free those
        // already waiting, and only then can the pool finish. Without the release a test that
        // stopped halfway would hang here, and without the wait a read could touch the spy after
        // it is gone.
        spy.held = false;
        spy.gate.release(100);
        QThreadPool::globalInstance()->waitForDone();
    }

    std::unique_ptr<ActivityPane> makePane(qint64 keepDays = 90)
    {
        auto pane = std::make_unique<ActivityPane>(
            lock, log, keepDays, [this] { ++privacyOpened; }, spy.reader());
        // A fixed calendar keeps the grouping and the titles the same on whatever day and in
        // whatever zone the tests run.
        pane->setCalendar({ [] { return now; }, berlin, QLocale(QLocale::English, QLocale::UnitedStates) });
        return pane;
    }
    // Waits for the read in flight to be shown.
    static bool loaded(ActivityPane& pane)
    {
        int loads = 0;
        const auto connection = QObject::connect(&pane, &ActivityPane::loaded, [&] { ++loads; });
        const bool done = runUntil([&] { return loads > 0; });
        // The connected function refers to a local counter, so it must not outlive this call.
        QObject::disconnect(connection);
        return done;
    }
    // Returns once the lock has dealt with the answer. This runs the event loop, so a test that
    // expects a read after a confirmed check calls check.answer() itself and then waits in
    // loaded(); otherwise the load could pass unseen in here.
    void answer(Outcome outcome)
    {
        check.answer(outcome);
        ASSERT_TRUE(runUntil([&] { return check.waiting() == 0 && !lock.authenticating(); }));
    }

    // The order of these members counts: the recorder uses the folder and the clock, and the lock
    // uses the check, the clock and the recorder. Members are destroyed in reverse, so each goes
    // before what it refers to.
    QTemporaryDir folder;
    VirtualClock clock;
    FlightRecorder recorder { clock, folder.path() };
    SimulatedOwnerCheck check;
    LogLock lock { std::make_unique<OwnerAuthenticator>(check, LogLock::ownerActions()), clock, recorder };
    ActivityLog log { folder.filePath(QStringLiteral("activity.jsonl")) };
    SpyReader spy;
    int privacyOpened = 0;
};

TEST_F(ActivityPaneTest, NothingIsReadWhileLocked)
{
    clock.setAutoAdvance(false);
    auto pane = makePane();
    pane->appear();
    // Coming on screen asks the owner by itself.
    ASSERT_TRUE(runUntil([&] { return check.waiting() == 1; }));
    EXPECT_TRUE(pane->authenticating());
    // Choices made while locked start no read but are remembered: after the unlock there is a
    // single read, for 1 day, the last one chosen.
    pane->choosePeriod(30);
    pane->choosePeriod(1);
    // Lets queued work run first; without it an empty list of requests would prove little.
    Testing::drainEvents();
    EXPECT_TRUE(spy.asked().isEmpty());
    EXPECT_FALSE(pane->unlocked());
    EXPECT_EQ(pane->days()->rowCount(), 0);

    // A refused check: still nothing read, and the lock's message.
    answer(Outcome::failed);
    EXPECT_TRUE(spy.asked().isEmpty());
    EXPECT_EQ(pane->message(), QStringLiteral("That did not unlock it. Try again."));

    // The unlock button asks again; the list fills as soon as the owner confirms.
    pane->unlock();
    ASSERT_TRUE(runUntil([&] { return check.waiting() == 1; }));
    // Answered directly and not through answer(), so that loaded() is listening before the event
    // loop runs.
    check.answer(Outcome::confirmed);
    ASSERT_TRUE(loaded(*pane));
    EXPECT_EQ(spy.asked(), QList<qint64> { 1 });
    EXPECT_EQ(pane->dayList().size(), 2);

    // The lock closes (sleep, screen lock): the list empties and nothing is read.
    lock.lockNow(QStringLiteral("sleep"));
    EXPECT_EQ(pane->days()->rowCount(), 0);
    pane->choosePeriod(7);
    Testing::drainEvents();
    EXPECT_EQ(spy.asked(), QList<qint64> { 1 });
    // The two checks are the one from coming on screen and the one from the unlock button; closing
    // the lock adds none.
    EXPECT_EQ(check.actions().size(), 2) << "no new check by itself";
}

TEST_F(ActivityPaneTest, ComingAndGoingTellsTheLock)
{
    clock.setAutoAdvance(false);
    // The grace period belongs to the lock and not to a pane, which is why this test can make a
    // new pane for each visit and still find the lock open.
    lock.setGrace(60);
    {
        auto pane = makePane();
        pane->appear();
        ASSERT_TRUE(runUntil([&] { return check.waiting() == 1; }));
        check.answer(Outcome::confirmed);
        ASSERT_TRUE(loaded(*pane));
        pane->disappear();
        EXPECT_EQ(pane->days()->rowCount(), 0) << "leaving forgets what was read";
        EXPECT_TRUE(pane->empty());
    }

    // Back within the grace period: shown at once, without a check.
    clock.advance(std::chrono::seconds(30));
    {
        auto pane = makePane();
        pane->appear();
        EXPECT_TRUE(pane->unlocked());
        ASSERT_TRUE(loaded(*pane));
        // Still the one check from the first visit.
        EXPECT_EQ(check.actions().size(), 1);
        pane->disappear();
    }

    // Later: locked, and the check starts by itself.
    clock.advance(std::chrono::seconds(61));
    auto pane = makePane();
    pane->appear();
    EXPECT_FALSE(pane->unlocked());
    ASSERT_TRUE(runUntil([&] { return check.waiting() == 1; }));
    // One read for each of the two unlocked visits, both with the default period of 7 days; the
    // third pane has read nothing.
    EXPECT_EQ(spy.asked(), (QList<qint64> { 7, 7 }));
    answer(Outcome::dismissed);
    // A check the owner dismissed leaves no message, unlike a failed one.
    EXPECT_EQ(pane->message(), QString());
}

TEST_F(ActivityPaneTest, AChangeOfPeriodReadsAgain)
{
    lock.setRequired(false);
    auto pane = makePane();
    EXPECT_EQ(pane->period(), 7);
    pane->appear();
    ASSERT_TRUE(loaded(*pane));
    pane->choosePeriod(30);
    ASSERT_TRUE(loaded(*pane));
    // Neither of the next two calls reads: 30 is already the period, and 2 is not among those
    // offered. The requests are therefore 7, 30 and 1.
    pane->choosePeriod(30);
    pane->choosePeriod(2);
    pane->choosePeriod(1);
    ASSERT_TRUE(loaded(*pane));
    EXPECT_EQ(spy.asked(), (QList<qint64> { 7, 30, 1 }));
    EXPECT_EQ(pane->period(), 1);
    // The spy returns the same entries for every period, so two days remain even for a period of
    // 1: limiting the range is left to the reader, and the pane shows what it is given.
    EXPECT_EQ(pane->dayList().size(), 2);
    EXPECT_EQ(pane->dayList().first().title, QStringLiteral("Today"));
    EXPECT_EQ(pane->dayList().last().title, QStringLiteral("Yesterday"));
}

// An open log takes in what is written while it shows, as the lock allows; the reader is the log's own,
// on the test's clock.
TEST_F(ActivityPaneTest, WhatIsWrittenWhileTheLogShowsArrivesAtOnce)
{
    // Atomic because the reader may run on another thread than the test.
    std::atomic<int> reads = 0;
    const auto readLog = [&](qint64 days) {
        ++reads;
        // Passes the fixed time, since the entries below are dated around it and not around the
        // real clock.
        return log.entries(days, now);
    };
    auto pane = std::make_unique<ActivityPane>(
        lock, log, 90, [] {}, readLog);
    pane->setCalendar({ [] { return now; }, berlin, QLocale(QLocale::English, QLocale::UnitedStates) });
    // The subjects in the order shown, newest first, taken afresh from the pane at each call.
    const auto subjects = [&] {
        QStringList result;
        for (const ActivityDay& day : pane->dayList())
            for (const ActivityEntry& entry : day.entries)
                result << entry.subject;
        return result;
    };
    lock.setRequired(false);
    pane->choosePeriod(1);
    pane->appear();
    ASSERT_TRUE(loaded(*pane));
    EXPECT_TRUE(pane->empty()) << "Nothing yet";

    // A drag is written once it has rested; a moment at once, and the list follows each.
    log.slider(ActivityKind::brightness, QStringLiteral("Studio"), 0.3, 0.5, now.addSecs(-60));
    // This continues the drag from the 0.5 where the first step ended, one second later. Both
    // steps come out as one line, so the list holds "Studio" once.
    log.slider(ActivityKind::brightness, QStringLiteral("Studio"), 0.5, 0.7, now.addSecs(-59));
    log.checkpoint(now);
    ASSERT_TRUE(runUntil([&] { return subjects() == QStringList { QStringLiteral("Studio") }; }))
        << subjects().join(u',').toStdString();
    EXPECT_FALSE(pane->empty());
    log.moment(ActivityKind::displayConnected, QStringLiteral("Desk"), std::nullopt, now.addSecs(-1));
    ASSERT_TRUE(runUntil([&] { return subjects().size() == 2; }));
    // Desk is one second old and Studio about a minute, so Desk comes first.
    EXPECT_EQ(subjects(), (QStringList { QStringLiteral("Desk"), QStringLiteral("Studio") }));

    // Locked, the pane reads nothing, whatever is written; unlocked again, it shows all of it.
    lock.setRequired(true);
    // Checked without a turn of the event loop: the lines are gone as soon as setRequired()
    // returns.
    EXPECT_TRUE(subjects().isEmpty());
    const int readsWhileLocked = reads;
    log.moment(ActivityKind::displayDisconnected, QStringLiteral("Desk"), std::nullopt, now);
    // Gives the pane the chance to react to the write, so the unchanged count of reads means
    // something.
    Testing::drainEvents();
    EXPECT_EQ(reads, readsWhileLocked);
    EXPECT_TRUE(subjects().isEmpty());

    // Away from the screen, the same.
    lock.setRequired(false);
    // Opening the lock is enough to start a read. The third line is the one written while it was
    // closed.
    ASSERT_TRUE(runUntil([&] { return subjects().size() == 3; }));
    pane->disappear();
    const int readsAway = reads;
    log.moment(ActivityKind::displayConnected, QStringLiteral("Desk"), std::nullopt, now);
    Testing::drainEvents();
    EXPECT_EQ(reads, readsAway);
    EXPECT_TRUE(subjects().isEmpty());
}

// Written on another thread, as the sweep is: the pane hears of it on its own.
TEST_F(ActivityPaneTest, AWriteOnAnotherThreadReachesAnOpenLog)
{
    auto pane = std::make_unique<ActivityPane>(
        lock, log, 90, [] {}, [&](qint64 days) { return log.entries(days, now); });
    pane->setCalendar({ [] { return now; }, berlin, QLocale(QLocale::English, QLocale::UnitedStates) });
    lock.setRequired(false);
    pane->appear();
    ASSERT_TRUE(loaded(*pane));
    ASSERT_TRUE(pane->dayList().isEmpty());
    std::thread writer([&] {
        log.moment(ActivityKind::displayConnected, QStringLiteral("Desk"), std::nullopt, now.addSecs(-5));
    });
    // The write is complete before the wait begins, so what is left to happen is for the news to
    // reach the pane on this thread.
    writer.join();
    ASSERT_TRUE(runUntil([&] { return pane->dayList().size() == 1; }));
    EXPECT_EQ(pane->dayList().first().entries.first().subject, QStringLiteral("Desk"));
}

TEST_F(ActivityPaneTest, AReadThatArrivesLateIsDropped)
{
    lock.setRequired(false);
    auto pane = makePane();
    spy.held = true;
    pane->appear();
    // From here the first read has its copy of Studio and Desk, two days in all, so its result can
    // be told from the newer one, which has a single day.
    ASSERT_TRUE(runUntil([&] { return spy.asked().size() == 1; }));
    EXPECT_FALSE(pane->empty()) << "no empty note while reading";

    // Overtaken by a newer read: only the newer one is shown.
    spy.entries = { entryAt(now, QStringLiteral("Newer")) };
    spy.held = false;
    pane->choosePeriod(30);
    ASSERT_TRUE(loaded(*pane));
    spy.gate.release();
    // The pool has to finish before the events are drained: the finished read hands over its
    // result through the event loop, and only after that can the test tell that the pane ignored
    // it.
    QThreadPool::globalInstance()->waitForDone();
    Testing::drainEvents();
    ASSERT_EQ(pane->dayList().size(), 1);
    EXPECT_EQ(pane->dayList().first().entries.first().subject, QStringLiteral("Newer"));

    // The lock closes while a read is under way.
    spy.held = true;
    pane->choosePeriod(7);
    // Reads are counted over the whole test: 1 for 7 days, 2 for 30, 3 for 7 again, 4 when the
    // lock opens once more and 5 when the pane comes back on screen.
    ASSERT_TRUE(runUntil([&] { return spy.asked().size() == 3; }));
    // The read was allowed when it began, but its result arrives at a closed lock and must not be
    // shown.
    lock.setRequired(true);
    spy.gate.release();
    QThreadPool::globalInstance()->waitForDone();
    Testing::drainEvents();
    EXPECT_EQ(pane->days()->rowCount(), 0);

    // The pane leaves, and is dropped, while a read is under way.
    lock.setRequired(false);
    ASSERT_TRUE(runUntil([&] { return spy.asked().size() == 4; }));
    pane->disappear();
    spy.gate.release();
    QThreadPool::globalInstance()->waitForDone();
    Testing::drainEvents();
    EXPECT_EQ(pane->days()->rowCount(), 0);
    pane->appear();
    ASSERT_TRUE(runUntil([&] { return spy.asked().size() == 5; }));
    // The pane goes while its read is still out. The rest of the test has no values to compare: it
    // passes if the late result finds no pane and does no harm.
    pane.reset();
    spy.gate.release();
    QThreadPool::globalInstance()->waitForDone();
    Testing::drainEvents();
}

TEST_F(ActivityPaneTest, TextsAndTheWayToTheSetting)
{
    auto pane = makePane();
    EXPECT_EQ(pane->caption(),
        QStringLiteral(
            "What Lumivane changed, and when a monitor started or stopped answering. Kept 90 days."));
    // A span of whole weeks is worded in weeks: 7 days becomes "1 week", while 90 stays in days.
    EXPECT_EQ(makePane(7)->caption(),
        QStringLiteral(
            "What Lumivane changed, and when a monitor started or stopped answering. Kept 1 week."));
    EXPECT_EQ(pane->lockedNote(), QStringLiteral("Your password opens it."));
    QStringList periods;
    // Each period is a map with a title for the user and a value in days, written here as
    // "title=value" so that one comparison covers both and their order.
    for (const QVariant& period : pane->periods())
        periods << period.toMap().value(QStringLiteral("title")).toString() + u'='
                + period.toMap().value(QStringLiteral("value")).toString();
    EXPECT_EQ(periods,
        (QStringList {
            QStringLiteral("Today=1"), QStringLiteral("7 Days=7"), QStringLiteral("30 Days=30") }));
    pane->openPrivacy();
    EXPECT_EQ(privacyOpened, 1);
}

// Needs no fixture, since lockedCard() works out the card from its two arguments alone.
TEST(ActivityPaneLockedCard, SaysWhyWhenNoCheckCanOpenItAndOffersNoTryAgain)
{
    const QString tryAgain = QStringLiteral("That did not unlock it. Try again.");
    const QString root = OwnerAuthenticator::runsAsRoot();
    const QString owner = QStringLiteral("Your password opens it.");
    // The refusal is the reason no check can be made, and it decides the card. Without one, the
    // note is the usual one and the message passes through. With one, the refusal becomes the
    // note, asking is off and an earlier message is dropped, as the last case shows: advice to try
    // again would lead nowhere.
    const struct
    {
        const char* name;
        std::optional<QString> refusal;
        QString message;
        ActivityPane::LockedCard card;
    } cases[] = {
        { "before any press", std::nullopt, {}, { owner, {}, true } },
        { "after a failed check", std::nullopt, tryAgain, { owner, tryAgain, true } },
        { "as root, before any press", root, {}, { root, {}, false } },
        { "as root, after a failed check", root, tryAgain, { root, {}, false } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ActivityPane::LockedCard card = ActivityPane::lockedCard(c.refusal, c.message);
        EXPECT_EQ(card.note, c.card.note);
        EXPECT_EQ(card.message, c.card.message);
        EXPECT_EQ(card.canAsk, c.card.canAsk);
    }
}

TEST_F(ActivityPaneTest, AsRootNothingIsAskedAndThePaneSaysWhy)
{
    // Set before the pane appears, because appearing is what would otherwise start a check.
    check.setSuperuser(true);
    auto pane = makePane();
    pane->appear();
    Testing::drainEvents();
    EXPECT_EQ(check.waiting(), 0);
    EXPECT_FALSE(pane->authenticating());
    EXPECT_FALSE(pane->unlocked());
    EXPECT_FALSE(pane->canAsk());
    EXPECT_EQ(pane->lockedNote(), OwnerAuthenticator::runsAsRoot());
    EXPECT_EQ(pane->message(), QString());
    // Pressing unlock changes nothing either: no check is made and no message appears beside the
    // note.
    pane->unlock();
    Testing::drainEvents();
    EXPECT_EQ(pane->message(), QString());
    EXPECT_FALSE(pane->unlocked());
    EXPECT_TRUE(check.actions().isEmpty());
    EXPECT_TRUE(spy.asked().isEmpty());
}

// The pane's view, offscreen, in both appearances.
class ActivityPaneViewTest : public ActivityPaneTest, public testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ActivityPaneTest::SetUp();
        // The appearance is shared by the whole process, so TearDown() sets it back to light for
        // the tests that follow.
        Appearance::shared().setDark(GetParam());
        warningsRecorder.emplace();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        window.resize(640, 800);
        window.show();
    }
    void TearDown() override
    {
        // The view goes first because its QML refers to the pane. The base class comes last and
        // waits for reads that may still be running after the pane is gone.
        view.reset();
        pane.reset();
        warningsRecorder.reset();
        Appearance::shared().setDark(false);
        ActivityPaneTest::TearDown();
    }

    // Puts the view into the window and keeps it in the fixture. Returns null if it could not be
    // made, with the reasons added to the warnings, which the callers print.
    QQuickItem* load(ActivityPane& pane)
    {
        QQmlComponent component(
            &engine, QUrl(QStringLiteral("qrc:/qt/qml/Lumivane/Settings/ActivityPane.qml")));
        // Qt makes nothing of a component that did not load, and may crash trying.
        if (!component.isReady()) {
            warnings
                << QStringLiteral("not ready (%1): %2").arg(component.status()).arg(component.errorString());
            return nullptr;
        }
        // The pane is passed as an initial property so that it is set before the bindings are
        // first evaluated; set afterwards, they would run once against a null pane and leave
        // warnings.
        view.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            { { QStringLiteral("pane"), QVariant::fromValue<QObject*>(&pane) } })));
        if (!view) {
            for (const QQmlError& error : component.errors())
                warnings << error.toString();
            return nullptr;
        }
        // This sets only the visual parent. The view still belongs to the unique_ptr.
        view->setParentItem(window.contentItem());
        view->setWidth(600);
        Testing::drainEvents();
        return view.get();
    }
    // Searches the QObject tree and gives null when nothing has that name, which is why waits on a
    // view still being built test the pointer first.
    template<typename T = QQuickItem>
    T* find(const char* name) const
    {
        return view->findChild<T*>(QString::fromLatin1(name));
    }
    // Items made by repeaters are no QObject children: the item tree is searched.
    static int visibleItems(QQuickItem* item, const QString& name)
    {
        int count = item->isVisible() && item->objectName() == name ? 1 : 0;
        for (QQuickItem* child : item->childItems())
            count += visibleItems(child, name);
        return count;
    }
    int visibleChildren(const char* name) const
    {
        return visibleItems(view.get(), QString::fromLatin1(name));
    }

    // The recorder and load() add to the same list, so one check at the end of a test covers both.
    QStringList& warnings = Testing::QtWarnings::list();
    std::optional<Testing::QtWarnings> warningsRecorder;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<ActivityPane> pane;
    std::unique_ptr<QQuickItem> view;
};

TEST_P(ActivityPaneViewTest, Locked)
{
    pane = makePane();
    ASSERT_NE(load(*pane), nullptr) << warnings.join(u'\n').toStdString();
    pane->appear();
    ASSERT_TRUE(runUntil([&] { return check.waiting() == 1; }));
    Testing::drainEvents();
    EXPECT_TRUE(find("lockedCard")->isVisible());
    EXPECT_FALSE(find("periodCard")->isVisible());
    QQuickItem* button = find("unlockButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("Asking…"));
    EXPECT_FALSE(button->isEnabled());
    // Return presses it: its focus reaches the pane through every focus scope around it.
    for (QQuickItem* item = button; item && item != view.get(); item = item->parentItem()) {
        if (item == button || item->flags().testFlag(QQuickItem::ItemIsFocusScope)) {
            EXPECT_TRUE(item->hasFocus()) << item->metaObject()->className();
        }
    }
    const qreal askingWidth = button->width();

    answer(Outcome::failed);
    Testing::drainEvents();
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("Unlock"));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->width(), askingWidth) << "the button keeps the width of its longer text";
    EXPECT_TRUE(spy.asked().isEmpty());

    // Invoking the signal stands in for a press, without mouse events or positions.
    QMetaObject::invokeMethod(button, "clicked");
    ASSERT_TRUE(runUntil([&] { return check.waiting() == 1; }));
    // Ends the second check, so that the test leaves none waiting.
    answer(Outcome::dismissed);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

// Every visible text under the item, Text items' and controls' alike.
void collectTexts(QQuickItem* item, QStringList& texts)
{
    if (!item->isVisible())
        return;
    const QVariant text = item->property("text");
    if (text.isValid() && !text.toString().isEmpty())
        texts << text.toString();
    for (QQuickItem* child : item->childItems())
        collectTexts(child, texts);
}

TEST_P(ActivityPaneViewTest, WhenNothingCanAskTheLogShowsWithWhyAndNoTryAgain)
{
    // In each of these cases the system has no way to ask the owner. The log then opens anyway,
    // and the view has to show the warning that belongs to the cause.
    const struct
    {
        const char* name;
        Outcome outcome;
        QString warning;
    } cases[] = {
        { "no system bus", Outcome::noSystemBus, OwnerAuthenticator::noSystemBus() },
        { "no polkit", Outcome::noAuthority, OwnerAuthenticator::noAuthority() },
        { "polkit without the actions", Outcome::actionMissing,
            OwnerAuthenticator::actionsMissing(check.actionsFile()) },
        { "no authentication agent", Outcome::noAgent, OwnerAuthenticator::noAgent() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left the lock open, so it is closed again before each one; otherwise
        // the new pane would appear unlocked and never ask.
        lock.lockNow(QStringLiteral("turned_on"));
        // The outcome is queued before the pane appears, because appearing starts the check.
        check.queue(c.outcome);
        pane = makePane();
        ASSERT_NE(load(*pane), nullptr) << warnings.join(u'\n').toStdString();
        pane->appear();
        ASSERT_TRUE(loaded(*pane));
        ASSERT_TRUE(runUntil([&] { return find("periodCard") && find("periodCard")->isVisible(); }));
        Testing::drainEvents();
        EXPECT_FALSE(find("lockedCard")->isVisible());
        QStringList texts;
        collectTexts(view.get(), texts);
        EXPECT_TRUE(texts.contains(c.warning)) << texts.join(u'|').toStdString();
        EXPECT_FALSE(texts.join(u'|').contains(QStringLiteral("Try again")))
            << texts.join(u'|').toStdString();
        EXPECT_EQ(pane->message(), QString());
        pane->disappear();
        // The same order as in TearDown(), repeated for each case: the view before the pane it
        // refers to.
        view.reset();
        pane.reset();
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

TEST_P(ActivityPaneViewTest, AsRootTheLockedCardSaysWhyOnce)
{
    check.setSuperuser(true);
    pane = makePane();
    ASSERT_NE(load(*pane), nullptr) << warnings.join(u'\n').toStdString();
    pane->appear();
    ASSERT_TRUE(runUntil([&] { return find("lockedCard") && find("lockedCard")->isVisible(); }));
    Testing::drainEvents();
    QStringList texts;
    collectTexts(view.get(), texts);
    // Exactly once: the reason stands as the note and must not be repeated as a message.
    EXPECT_EQ(texts.count(OwnerAuthenticator::runsAsRoot()), 1) << texts.join(u'|').toStdString();
    EXPECT_FALSE(texts.join(u'|').contains(QStringLiteral("Try again"))) << texts.join(u'|').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("Unlock")));
    EXPECT_FALSE(find("unlockButton")->isVisible());
    EXPECT_TRUE(find("privacyLink")->isVisible());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

TEST_P(ActivityPaneViewTest, UnlockedWithManyLinesMakesOnlyTheRowsOnScreen)
{
    lock.setRequired(false);
    QList<ActivityEntry> entries;
    for (int i = 0; i < 3000; ++i) {
        ActivityEntry entry = entryAt(now.addSecs(-i * 20), QStringLiteral("Studio"));
        if (i % 7 == 0) {
            entry.kind = ActivityKind::input;
            entry.detail = QStringLiteral("HDMI 1");
        }
        entries << entry;
    }
    entries << entryAt(now.addDays(-1), QStringLiteral("Desk"));
    spy.entries = entries;
    pane = makePane();
    ASSERT_NE(load(*pane), nullptr) << warnings.join(u'\n').toStdString();
    auto* days = qobject_cast<ActivityDayList*>(pane->days());
    // Stays empty if the signal never comes, so the comparison below fails in that case too.
    std::optional<std::pair<int, bool>> cardsAndEmptyOnArrival;
    // Looks at the pane at the very moment of the signal. By the time loaded() returns, the event
    // loop may already have added cards.
    QObject::connect(pane.get(), &ActivityPane::loaded, pane.get(),
        [&] { cardsAndEmptyOnArrival.emplace(days->rowCount(), pane->empty()); });
    pane->appear();
    ASSERT_TRUE(loaded(*pane));
    // The days have been read but no card exists yet. The pane must not call itself empty on the
    // strength of the missing cards.
    EXPECT_EQ(cardsAndEmptyOnArrival, std::make_pair(0, false)) << "no empty note while the cards come in";
    // The cards come a few at a time and a card's first rows after the frame that places it.
    ASSERT_TRUE(Testing::runUntil(
        [&] { return visibleChildren("day") == 2 && days->rows(0) && days->rows(0)->rowCount() > 0; }));
    Testing::drainEvents();
    EXPECT_FALSE(find("lockedCard")->isVisible());
    EXPECT_TRUE(find("periodCard")->isVisible());
    EXPECT_FALSE(find("emptyNote")->isVisible());
    EXPECT_EQ(visibleChildren("day"), 2);

    ActivityRowList* today = days->rows(0);
    EXPECT_GT(today->rowCount(), 0);
    // Far fewer than the 1621 entries of the day.
    EXPECT_LT(today->rowCount(), 200) << "rows far below the window are not made";
    EXPECT_EQ(days->rows(1)->rowCount(), 0) << "nor the rows of a card far below it";
    EXPECT_GT(today->totalHeight(), 3000 * today->rowHeight());
    EXPECT_EQ(today->top(1), today->rowHeight() + today->ruleHeight() + today->detailHeight());

    // Nothing read: the empty note.
    spy.entries.clear();
    // The period has to differ from the default of 7 for a new read to start.
    pane->choosePeriod(1);
    ASSERT_TRUE(loaded(*pane));
    Testing::drainEvents();
    EXPECT_TRUE(find("emptyNote")->isVisible());
    EXPECT_EQ(visibleChildren("day"), 0);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

// Runs each view test twice, with false for light and true for dark.
INSTANTIATE_TEST_SUITE_P(LightAndDark, ActivityPaneViewTest, testing::Bool());

} // namespace
} // namespace Lumivane
