#pragma once

#include "ShortcutRecorder.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <cstdint>
#include <functional>
#include <memory>

class QWindow;

namespace Lumivane {

class KeyboardGrab;

// What stands behind the shortcut recorder while it listens: every key press of the application is
// taken (nothing reaches a window) and read by the recorder's key rules, and a press away from the
// recorder or the application going to the background means the user went elsewhere. With the grant
// on X11 the keyboard is grabbed for the recorder's window, so that the desktop's own shortcuts arrive
// here too; nothing is suspended elsewhere. Main thread only.
class KeyCapture final : public QObject
{
    Q_OBJECT
    // The recorder: presses on it, or within 3 points of its edge, are its own.
    Q_PROPERTY(QQuickItem* area READ area WRITE setArea NOTIFY areaChanged)

public:
    struct Actions
    {
        std::function<void(const ShortcutRecorder::KeyOutcome&)> key;
        std::function<void()> away;
    };
    // The keyboard grab for the recorder's window, or nothing; asked only while the grant is there.
    using GrabKeyboard = std::function<std::unique_ptr<KeyboardGrab>(QWindow*)>;

    KeyCapture(Actions actions, std::function<bool()> granted, GrabKeyboard grab, QObject* parent = nullptr);
    ~KeyCapture() override;

    QQuickItem* area() const { return m_area; }
    void setArea(QQuickItem* area);

    bool isActive() const { return m_active; }
    // Installs or removes everything at once; asking for the state it is in does nothing.
    void setActive(bool active);
    bool holdsKeyboard() const { return m_grab != nullptr; }

    // The stored flags of Qt's modifiers: Super is Command, Alt is Option.
    static std::uint64_t modifierFlags(Qt::KeyboardModifiers modifiers);

    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    void areaChanged();

private:
    void pressed(QObject* watched, const QPointF& scenePosition);

    const Actions m_actions;
    const std::function<bool()> m_granted;
    const GrabKeyboard m_grabKeyboard;
    QPointer<QQuickItem> m_area;
    bool m_active = false;
    QMetaObject::Connection m_stateWatch;
    std::unique_ptr<KeyboardGrab> m_grab;
};

} // namespace Lumivane
