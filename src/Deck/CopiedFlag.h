#pragma once

#include <QObject>
#include <chrono>

namespace Lumivane {

class Clock;

// The "Copied" label of a copy button: on at each press, off 1.5 s after it. A later press neither
// cancels nor moves a reset already on its way. Main thread.
class CopiedFlag final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds holdTime { 1500 };

    // The clock must outlive the flag's waits.
    explicit CopiedFlag(Clock& clock, QObject* parent = nullptr);

    bool isOn() const { return m_on; }
    void press();

Q_SIGNALS:
    void changed();

private:
    void set(bool on);

    Clock& m_clock;
    bool m_on = false;
};

} // namespace Lumivane
