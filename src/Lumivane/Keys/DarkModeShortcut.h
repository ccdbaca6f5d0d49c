#pragma once

#include "HotKey.h"
#include "LumivaneCore/KeyCombo.h"

#include <QObject>
#include <functional>
#include <memory>

namespace Lumivane {

class FlightRecorder;
class Notifications;

// The user's dark-mode shortcut: at most one hot key, replaced whenever the settings or the shortcut
// recorder change, and what became of it for the Keys settings to show.
class DarkModeShortcut : public QObject
{
    Q_OBJECT

public:
    enum class State
    {
        // Switched off in the settings.
        off,
        // The shortcut recorder waits for a new combination, so none is held.
        listening,
        registered,
        taken,
        // The session offers no global shortcuts (Wayland).
        unavailable,
        // The keyboard has no key for the stored key code.
        noSuchKey,
    };
    Q_ENUM(State)

    DarkModeShortcut(GlobalHotKeys& keys, FlightRecorder& recorder, std::function<void()> toggle,
        QObject* parent = nullptr);
    ~DarkModeShortcut() override;

    // Gives back the hot key held, then registers `combo` unless the shortcut is off or the recorder
    // listens. A combination held elsewhere records "dark-mode-shortcut-taken".
    void registerShortcut(bool on, const KeyCombo& combo, bool listening);

    // Registers again on every "app.vane.darkModeShortcutChanged", with its "listening" entry (false when
    // missing) and the switch and combination `settings` reads then.
    void observe(Notifications& hub, std::function<std::pair<bool, KeyCombo>()> settings);

    State state() const { return m_state; }
    const HotKey* hotKey() const { return m_hotKey.get(); }

Q_SIGNALS:
    void stateChanged(Lumivane::DarkModeShortcut::State state);

private:
    void setState(State state);

    GlobalHotKeys& m_keys;
    FlightRecorder& m_recorder;
    std::function<void()> m_toggle;
    std::unique_ptr<HotKey> m_hotKey;
    State m_state = State::off;
};

} // namespace Lumivane
