/*
 * Holds the dark-mode hot key and reports how its registration went. A posted change makes observe
 * read the settings and call registerShortcut, which drops the old key, decides whether a new one
 * is wanted and turns the result into a State. setState then signals real changes.
 */
#include "DarkModeShortcut.h"

#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/Notifications.h"

#include <QPointer>

namespace Lumivane {

DarkModeShortcut::DarkModeShortcut(
    GlobalHotKeys& keys, FlightRecorder& recorder, std::function<void()> toggle, QObject* parent)
    : QObject(parent)
    , m_keys(keys)
    , m_recorder(recorder)
    , m_toggle(std::move(toggle))
{ }

DarkModeShortcut::~DarkModeShortcut() = default;

void DarkModeShortcut::registerShortcut(bool on, const KeyCombo& combo, bool listening)
{
    // Must come before the new key is made: the assignment below destroys the old HotKey only
    // after the new one has registered, so the same combination would meet itself.
    if (m_hotKey) {
        m_hotKey->unregister();
        m_hotKey.reset();
    }
    if (!on) {
        setState(State::off);
        return;
    }
    if (listening) {
        setState(State::listening);
        return;
    }
    QPointer<DarkModeShortcut> self(this);
    // The HotKey is kept even when registration fails, so a non-null m_hotKey does not mean the
    // combination is held.
    m_hotKey = std::make_unique<HotKey>(m_keys, combo.keyCode(), combo.modifiers(), [self] {
        if (self && self->m_toggle)
            self->m_toggle();
    });
    switch (m_hotKey->registration()) {
    case HotKey::Registration::registered:
        setState(State::registered);
        break;
    case HotKey::Registration::taken:
        m_recorder.record(
            QStringLiteral("dark-mode-shortcut-taken"), { { QStringLiteral("combo"), combo.display() } });
        setState(State::taken);
        break;
    case HotKey::Registration::unavailable:
        setState(State::unavailable);
        break;
    case HotKey::Registration::noSuchKey:
        setState(State::noSuchKey);
        break;
    }
}

void DarkModeShortcut::observe(Notifications& hub, std::function<std::pair<bool, KeyCombo>()> settings)
{
    connect(&hub, &Notifications::posted, this,
        [this, settings = std::move(settings)](
            const QString& name, const QVariant&, const QVariantMap& userInfo) {
            // The hub sends other names through the same signal.
            if (name != Notifications::darkModeShortcutChanged)
                return;
            const auto [on, combo] = settings();
            registerShortcut(on, combo, userInfo.value(QStringLiteral("listening")).toBool());
        });
}

void DarkModeShortcut::setState(State state)
{
    if (m_state == state)
        return;
    // Stored before the signal, so a slot that calls state() sees the new value.
    m_state = state;
    Q_EMIT stateChanged(state);
}

} // namespace Lumivane
