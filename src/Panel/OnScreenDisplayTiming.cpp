/*
 * Runs the on-screen display through two flags: visible, which drops when the wait ends, and on
 * screen, which drops a fade time later. Waits are tasks on the given clock, which must outlive
 * them.
 */
#include "OnScreenDisplayTiming.h"

#include "Platform/StartTask.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace Lumivane {

namespace {

// Seconds as a clock duration; not-a-number and 0 or less are no wait at all, and a wait of decades is
// the longest (its nanoseconds still fit).
Clock::Duration waitFor(double seconds)
{
    if (!(seconds > 0))
        return Clock::Duration::zero();
    // The cap of 1e9 seconds is 1e18 nanoseconds, within a signed 64-bit count.
    return std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(std::min(seconds, 1e9)));
}

} // namespace

OnScreenDisplayTiming::OnScreenDisplayTiming(Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
{ }

void OnScreenDisplayTiming::show(double seconds)
{
    setOnScreen(true);
    setVisible(true);
    // Each show takes a new number, so an earlier wait that ends later finds a different one and
    // does not dismiss the newer display.
    const std::uint64_t generation = ++m_showGeneration;
    const Clock::Duration wait = waitFor(seconds);
    startTask(this, [self = QPointer(this), clock = &m_clock, generation, wait]() -> QCoro::Task<> {
        if (wait > Clock::Duration::zero())
            co_await clock->sleep(wait);
        if (self && self->m_showGeneration == generation)
            self->dismiss();
    });
}

void OnScreenDisplayTiming::dismiss()
{
    setVisible(false);
    startTask(this, [self = QPointer(this), clock = &m_clock]() -> QCoro::Task<> {
        co_await clock->sleep(fadeTime);
        // A show during the fade makes the display visible again, and it then stays on screen.
        if (self && !self->m_visible)
            self->setOnScreen(false);
    });
}

void OnScreenDisplayTiming::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    Q_EMIT visibleChanged();
}

void OnScreenDisplayTiming::setOnScreen(bool onScreen)
{
    if (m_onScreen == onScreen)
        return;
    m_onScreen = onScreen;
    Q_EMIT onScreenChanged();
}

} // namespace Lumivane
