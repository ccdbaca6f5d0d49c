/*
 * Flips the desktop's appearance without holding up the caller. toggle reads the current state,
 * runs the switch on a pool thread and queues the outcome back to the main thread, where it is
 * recorded and then signalled.
 */
#include "DarkMode.h"

#include "LumivaneCore/FlightRecorder.h"
#include "Platform/DarkModeSwitch.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace Lumivane {

DarkMode::DarkMode(DarkModeSwitch& appearance, FlightRecorder& recorder, QObject* parent)
    : QObject(parent)
    , m_switch(appearance)
    , m_recorder(recorder)
{ }

bool DarkMode::isOn() const
{
    return m_switch.isDark().value_or(false);
}

void DarkMode::toggle()
{
    // Read before the job starts, which fixes the target: dark now means setDark(false) and a
    // record of "false". An unknown state counts as light, so it asks for dark.
    const bool wasDark = isOn();
    QPointer<DarkMode> self(this);
    // The job holds the switch directly, so it does not reach through this object, which may be
    // gone by then.
    DarkModeSwitch* appearance = &m_switch;
    QThreadPool::globalInstance()->start([self, appearance, wasDark] {
        const DarkModeSwitch::Outcome outcome = appearance->setDark(!wasDark);
        // Back on the main thread, where the object lives and dies, so the pointer is checked there.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, outcome, wasDark] {
                if (!self)
                    return;
                if (outcome.done) {
                    self->m_recorder.record(QStringLiteral("dark-mode"),
                        { { QStringLiteral("dark"),
                            wasDark ? QStringLiteral("false") : QStringLiteral("true") } });
                } else {
                    self->m_recorder.record(
                        QStringLiteral("dark-mode-failed"), { { QStringLiteral("error"), outcome.error } });
                }
                Q_EMIT self->toggled(outcome.done);
            },
            Qt::QueuedConnection);
    });
}

} // namespace Lumivane
