/*
 * Merges bursts of screen signals into one changed(). Qt's screen signals and the kernel events
 * that pass isDisplayEvent all lead to noteChange, which starts a delayed task for each call. The
 * tasks share m_generation, and only the one started last still matches it when its wait ends.
 */
#include "ScreenChangeWatcher.h"

#include "Platform/Linux/Uevent.h"
#include "Platform/Linux/UeventMonitor.h"
#include "Platform/StartTask.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace Lumivane {

ScreenChangeWatcher::ScreenChangeWatcher(Clock& clock, Clock::Duration settle, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_settle(settle)
{
    // screens() and the screen signals need a QGuiApplication; without one, only watch() and
    // direct noteChange calls bring changes.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        // A screen plugged in later needs its own geometry connections, as the loop below covers
        // only those present now.
        followScreen(screen);
        noteChange();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &ScreenChangeWatcher::noteChange);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &ScreenChangeWatcher::noteChange);
    for (QScreen* screen : QGuiApplication::screens())
        followScreen(screen);
}

ScreenChangeWatcher::~ScreenChangeWatcher() = default;

void ScreenChangeWatcher::followScreen(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &ScreenChangeWatcher::noteChange);
    connect(screen, &QScreen::virtualGeometryChanged, this, &ScreenChangeWatcher::noteChange);
}

void ScreenChangeWatcher::watch(UeventMonitor& kernelEvents)
{
    connect(&kernelEvents, &UeventMonitor::eventReceived, this, [this](const Uevent& event) {
        if (isDisplayEvent(event))
            noteChange();
    });
}

bool ScreenChangeWatcher::isDisplayEvent(const Uevent& event)
{
    return event.subsystem == "drm" && event.action == "change" && event.properties.value("HOTPLUG") == "1";
}

void ScreenChangeWatcher::noteChange()
{
    // With a settle of 500 ms, calls at 0 and 300 ms take generations 1 and 2: the first task
    // wakes at 500, sees 2 and stays silent, and the second emits at 800.
    const std::uint64_t generation = ++m_generation;
    const QPointer<ScreenChangeWatcher> self(this);
    startTask(this, [this, self, generation]() -> QCoro::Task<> {
        co_await m_clock.sleep(m_settle);
        if (self && generation == m_generation)
            Q_EMIT changed();
    });
}

} // namespace Lumivane
