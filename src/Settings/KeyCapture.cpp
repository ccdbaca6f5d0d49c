/*
 * Listens to the whole application's events while a shortcut is being recorded. setActive puts up
 * the event filter, a watch on the application's state and, where allowed, a keyboard grab, and
 * takes all three down again. In between, eventFilter hands key presses to the key action, and a
 * mouse press outside the area or a switch to another application calls the away action. The area
 * should be set before activation, because the grab is taken on its window at that moment.
 */
#include "KeyCapture.h"

#include "KeyboardGrab.h"
#include "LumivaneCore/HotKeyMapping.h"
#include "LumivaneCore/KeyCombo.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickWindow>

namespace Lumivane {

namespace {

// Keys that only change what another key means: pressed alone they are no shortcut.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

} // namespace

KeyCapture::KeyCapture(Actions actions, std::function<bool()> granted, GrabKeyboard grab, QObject* parent)
    : QObject(parent)
    , m_actions(std::move(actions))
    , m_granted(std::move(granted))
    , m_grabKeyboard(std::move(grab))
{ }

KeyCapture::~KeyCapture()
{
    // Goes through the same path as switching off, so a grab still held does not outlast the
    // capture.
    setActive(false);
}

void KeyCapture::setArea(QQuickItem* area)
{
    if (m_area == area)
        return;
    m_area = area;
    Q_EMIT areaChanged();
}

void KeyCapture::setActive(bool active)
{
    // Switching on twice would connect a second watch and lose the handle of the first, which
    // could then not be disconnected.
    if (active == m_active)
        return;
    m_active = active;
    if (!active) {
        qApp->removeEventFilter(this);
        disconnect(m_stateWatch);
        m_grab.reset();
        return;
    }
    qApp->installEventFilter(this);
    m_stateWatch
        = connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
              if (state != Qt::ApplicationActive && m_actions.away)
                  m_actions.away();
          });
    // Permission is asked at each activation, not remembered. Without a grab the filter still
    // works, but sees only the keys that reach this application.
    if (m_grabKeyboard && m_area && m_area->window() && m_granted && m_granted())
        m_grab = m_grabKeyboard(m_area->window());
}

// Modifiers outside these four, such as the keypad's, are dropped. Meta with Shift gives command |
// shift, the same flags the stored combinations use.
std::uint64_t KeyCapture::modifierFlags(Qt::KeyboardModifiers modifiers)
{
    std::uint64_t flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= KeyCombo::shift;
    if (modifiers & Qt::ControlModifier)
        flags |= KeyCombo::control;
    if (modifiers & Qt::AltModifier)
        flags |= KeyCombo::option;
    if (modifiers & Qt::MetaModifier)
        flags |= KeyCombo::command;
    return flags;
}

bool KeyCapture::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Claimed, so that no shortcut of the window acts on the key.
        event->accept();
        // An accepted override makes Qt send the key on as an ordinary KeyPress, which the next
        // case reads.
        return true;
    case QEvent::KeyPress: {
        const auto* const press = static_cast<QKeyEvent*>(event);
        if (isModifierKey(press->key()))
            return true;
        // The code comes from the scan code, the key's place on the keyboard, and not from the
        // character, which changes with layout and Shift.
        const std::optional<std::uint16_t> keyCode
            = HotKeyMapping::keyCodeOfScanCode(press->nativeScanCode());
        if (keyCode && m_actions.key)
            m_actions.key(ShortcutRecorder::keyPressed(*keyCode, modifierFlags(press->modifiers())));
        // Swallowed even when the key has no stored code, so that nothing in the window reacts to
        // it.
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Seen once, as the window gets it; its items get it after.
        if (watched->isWindowType())
            pressed(watched, static_cast<QMouseEvent*>(event)->scenePosition());
        // Passed on, so the click that ends a recording still does its work.
        return false;
    default:
        return false;
    }
}

void KeyCapture::pressed(QObject* watched, const QPointF& scenePosition)
{
    // Without an area every press counts as elsewhere. The window is compared first, since scene
    // positions in two different windows cannot be set against each other.
    const bool elsewhere = !m_area || m_area->window() != watched
        || ShortcutRecorder::pressIsElsewhere(
            m_area->mapRectToScene(QRectF(0, 0, m_area->width(), m_area->height())), scenePosition);
    if (elsewhere && m_actions.away)
        m_actions.away();
}

} // namespace Lumivane
