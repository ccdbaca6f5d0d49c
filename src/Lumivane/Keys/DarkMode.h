#pragma once

#include <QObject>

namespace Lumivane {

class DarkModeSwitch;
class FlightRecorder;

// Reads and flips the desktop's light or dark appearance, for the hot key, the panel and Settings.
class DarkMode : public QObject
{
    Q_OBJECT

public:
    // The switch must outlive every toggle started.
    DarkMode(DarkModeSwitch& appearance, FlightRecorder& recorder, QObject* parent = nullptr);

    // Whether the desktop is dark now; false when it does not say.
    bool isOn() const;
    // Returns at once; the desktop's tool runs off the main thread, then "dark-mode" with the new state,
    // or "dark-mode-failed" with the reason, is recorded on this object's thread.
    void toggle();

Q_SIGNALS:
    // After the record of one toggle.
    void toggled(bool done);

private:
    DarkModeSwitch& m_switch;
    FlightRecorder& m_recorder;
};

} // namespace Lumivane
