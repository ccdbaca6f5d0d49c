/*
 * Calls the owner's re-check on application events and, while the view is shown and the permission
 * is missing, from a timed coroutine loop. Every change of those two conditions goes through
 * restartLoop, which raises the generation number. A sleeping loop is not cancelled: it compares
 * its number on waking and ends if a newer one exists.
 */
#include "PermissionRecheck.h"

#include "Platform/Clock.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

namespace Lumivane {

PermissionRecheck::PermissionRecheck(
    Clock& clock, std::chrono::nanoseconds interval, Recheck recheck, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_interval(interval)
    , m_recheck(std::move(recheck))
{ }

PermissionRecheck::~PermissionRecheck()
{
    // A loop asleep on the clock wakes to find itself outdated, or its object gone.
    ++m_generation;
}

void PermissionRecheck::appear()
{
    if (m_shown)
        return;
    m_shown = true;
    // Without a GUI application there are no signals to listen to; the first re-check and the
    // polling still work.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_activeConnection = connect(
            application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    fire();
            });
        // Any window counts, not only the owner's: coming back from the desktop's settings may focus
        // another of the application's windows first.
        m_focusConnection
            = connect(application, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
                  if (window)
                      fire();
              });
    }
    fire();
    restartLoop();
}

void PermissionRecheck::disappear()
{
    if (!m_shown)
        return;
    m_shown = false;
    disconnect(m_activeConnection);
    disconnect(m_focusConnection);
    restartLoop();
}

void PermissionRecheck::setMissing(bool missing)
{
    // The re-check may report the same value at every tick; returning here leaves the running loop
    // and its timing alone.
    if (missing == m_missing)
        return;
    m_missing = missing;
    restartLoop();
}

void PermissionRecheck::resumed()
{
    if (!m_shown)
        return;
    fire();
    restartLoop();
}

void PermissionRecheck::fire()
{
    if (m_recheck)
        m_recheck();
}

void PermissionRecheck::restartLoop()
{
    // Raised even when no loop follows, so that hiding the view also ends the old one.
    const std::uint64_t generation = ++m_generation;
    m_polling = m_shown && m_missing;
    if (!m_polling)
        return;
    // The values are parameters, not captures: a coroutine copies its parameters into its frame,
    // while captures would die with the temporary lambda at the first wait.
    [](QPointer<PermissionRecheck> self, std::uint64_t generation, Clock* clock,
        std::chrono::nanoseconds interval) -> QCoro::Task<> {
        while (true) {
            co_await clock->sleep(interval);
            if (!self || self->m_generation != generation)
                co_return;
            self->fire();
        }
    }(QPointer<PermissionRecheck>(this), generation, &m_clock, m_interval);
}

} // namespace Lumivane
