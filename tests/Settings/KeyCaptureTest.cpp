/*
 * Exercises KeyCapture, which while active turns key presses in a window into recorder outcomes
 * and reports mouse presses outside the recorder. Each test of that behaviour builds a Rig: a
 * window with the recorder's area, a focused item that logs the keys reaching it, and counters
 * filled by the capture's callbacks. A key should therefore show up either in the outcomes or at
 * the focused item, depending on whether the capture is active. The keyboard grab is replaced by a
 * counter that hands back null.
 */
#include "Settings/KeyCapture.h"

#include "Lumivane/AppTestSupport.h"
#include "Settings/KeyboardGrab.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Lumivane {
namespace {

// An item that keeps the keys it is given.
class KeyTaker final : public QQuickItem
{
public:
    using QQuickItem::QQuickItem;
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

// The scan code X reports for a kernel key code.
constexpr quint32 scan(quint32 kernelCode)
{
    // X shifts the kernel's codes by 8: D is 32 there and 40 here.
    return kernelCode + 8;
}
// Kernel codes, which differ from the stored ones: D is 32 here but 2 in a KeyCombo, and A is 30
// here but 0 there.
constexpr quint32 keyA = 30;
constexpr quint32 keyD = 32;
constexpr quint32 keyEsc = 1;
constexpr quint32 keyDelete = 111;

struct Rig
{
    Rig()
    {
        window.resize(600, 400);
        recorder->setPosition({ 100, 100 });
        recorder->setSize({ 184, 30 });
        // With the focus, the item gets the keys the window lets through, so an empty list means
        // the capture kept them.
        taker->setFocus(true);
        window.show();
        window.requestActivate();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        capture.setArea(recorder);
    }

    void sendKey(int key, Qt::KeyboardModifiers modifiers, quint32 scanCode)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, scanCode, 0, 0);
        // Delivered synchronously, so the outcome can be checked right after the call.
        QCoreApplication::sendEvent(&window, &press);
    }

    QQuickWindow window;
    QQuickItem* recorder = new QQuickItem(window.contentItem());
    KeyTaker* taker = new KeyTaker(window.contentItem());
    std::vector<ShortcutRecorder::KeyOutcome> outcomes;
    int aways = 0;
    int grabs = 0;
    // Declared last, so that the members its callbacks write to are built before it and destroyed
    // after it.
    KeyCapture capture {
        { .key = [this](const ShortcutRecorder::KeyOutcome& outcome) { outcomes.push_back(outcome); },
            .away = [this] { ++aways; } },
        [] { return true; },
        [this](QWindow*) {
            ++grabs;
            return std::unique_ptr<KeyboardGrab>();
        },
    };
};

TEST(KeyCapture, APressWithinThreePointsOfTheRecorderIsItsOwnAndOneFurtherIsAway)
{
    const struct
    {
        // The recorder spans x 100 to 284 and y 100 to 130. Three points of slack reach 97 and 287
        // across, 97 and 133 down; 96, 288 and 134 are one too far.
        QPoint at;
        bool away;
    } cases[] = {
        { { 150, 115 }, false },
        { { 97, 115 }, false },
        { { 96, 115 }, true },
        { { 287, 115 }, false },
        { { 288, 115 }, true },
        { { 150, 97 }, false },
        { { 150, 96 }, true },
        { { 150, 133 }, false },
        { { 150, 134 }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        Rig rig;
        rig.capture.setActive(true);
        QTest::mousePress(&rig.window, Qt::LeftButton, {}, c.at);
        QTest::mouseRelease(&rig.window, Qt::LeftButton, {}, c.at);
        EXPECT_EQ(rig.aways, c.away ? 1 : 0);
    }
}

TEST(KeyCapture, APressInAnotherWindowOrTheApplicationGoingToTheBackgroundIsAway)
{
    Rig rig;
    QQuickWindow other;
    other.resize(200, 200);
    other.show();
    rig.capture.setActive(true);
    // The point (110, 110) would lie inside the recorder if it were taken in the first window, so
    // the position alone cannot decide: the window counts too.
    QTest::mousePress(&other, Qt::LeftButton, {}, QPoint(110, 110));
    QTest::mouseRelease(&other, Qt::LeftButton, {}, QPoint(110, 110));
    EXPECT_EQ(rig.aways, 1);
    // The capture is still active after its first report, so this adds a second one. Ending the
    // capture is left to its owner.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(rig.aways, 2);

    rig.capture.setActive(false);
    QTest::mousePress(&other, Qt::LeftButton, {}, QPoint(110, 110));
    QTest::mouseRelease(&other, Qt::LeftButton, {}, QPoint(110, 110));
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(rig.aways, 2);
}

TEST(KeyCapture, KeysAreTakenByTheirPositionAndModifiersAndReachNothingElse)
{
    Rig rig;
    rig.capture.setActive(true);
    rig.sendKey(Qt::Key_D, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier, scan(keyD));
    rig.sendKey(Qt::Key_A, Qt::ShiftModifier | Qt::KeypadModifier, scan(keyA));
    rig.sendKey(Qt::Key_A, Qt::NoModifier, scan(keyA));
    // Six presses give five outcomes: the bare A and this lone Shift account for a single Ignore
    // between them.
    rig.sendKey(Qt::Key_Shift, Qt::ShiftModifier, scan(42));
    // Escape still cancels with Shift held, and Delete still restores the default with Ctrl held.
    rig.sendKey(Qt::Key_Escape, Qt::ShiftModifier, scan(keyEsc));
    rig.sendKey(Qt::Key_Delete, Qt::ControlModifier, scan(keyDelete));
    const std::vector<ShortcutRecorder::KeyOutcome> expected {
        KeyCombo(2, KeyCombo::control | KeyCombo::option | KeyCombo::command),
        KeyCombo(0, KeyCombo::shift),
        ShortcutRecorder::Ignore {},
        ShortcutRecorder::Cancel {},
        ShortcutRecorder::RestoreDefault {},
    };
    EXPECT_EQ(rig.outcomes, expected);
    EXPECT_TRUE(rig.taker->keys.empty());

    rig.capture.setActive(false);
    // The same key now reaches the item, which shows that the empty list above was the capture's
    // doing.
    rig.sendKey(Qt::Key_A, Qt::NoModifier, scan(keyA));
    EXPECT_EQ(rig.outcomes.size(), expected.size());
    EXPECT_EQ(rig.taker->keys, std::vector<int> { Qt::Key_A });
}

TEST(KeyCapture, ActivatingTwiceInstallsOnceAndDeactivatingWhenInactiveDoesNothing)
{
    Rig rig;
    rig.capture.setActive(false);
    EXPECT_FALSE(rig.capture.isActive());
    EXPECT_EQ(rig.grabs, 0);
    rig.capture.setActive(true);
    rig.capture.setActive(true);
    EXPECT_EQ(rig.grabs, 1);
    rig.sendKey(Qt::Key_A, Qt::ShiftModifier, scan(keyA));
    EXPECT_EQ(rig.outcomes.size(), 1u);
    rig.capture.setActive(false);
    rig.capture.setActive(false);
    rig.sendKey(Qt::Key_A, Qt::ShiftModifier, scan(keyA));
    EXPECT_EQ(rig.outcomes.size(), 1u);
    EXPECT_EQ(rig.taker->keys.size(), 1u);
}

TEST(KeyCapture, ModifiersMapSuperToCommandAndAltToOption)
{
    const struct
    {
        // Flags without a stored counterpart are dropped, so keypad and group switch together give
        // 0.
        Qt::KeyboardModifiers qt;
        std::uint64_t stored;
    } cases[] = {
        { Qt::MetaModifier, KeyCombo::command },
        { Qt::AltModifier, KeyCombo::option },
        { Qt::ControlModifier, KeyCombo::control },
        { Qt::ShiftModifier, KeyCombo::shift },
        { Qt::KeypadModifier | Qt::GroupSwitchModifier, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyCapture::modifierFlags(c.qt), c.stored);
}

} // namespace
} // namespace Lumivane
