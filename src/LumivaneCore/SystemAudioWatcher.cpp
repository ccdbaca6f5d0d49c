#include "SystemAudioWatcher.h"

#include "Platform/AudioSystem.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"

#include <QMetaObject>
#include <QPointer>

namespace Lumivane {

namespace {

using namespace std::chrono_literals;

// Notices within this time of the first give one callback.
constexpr auto burst = 80ms;
// Devices that appear often settle a little later; a list change is looked at once more after this.
constexpr auto settle = 400ms;

} // namespace

SystemAudioWatcher::SystemAudioWatcher(Platform& platform, std::function<void()> onChange, QObject* parent)
    : QObject(parent)
    , m_platform(platform)
    , m_onChange(std::move(onChange))
{
    // Notices come on the sound system's thread; everything else happens on this object's. The
    // subscription covers every device and stream, including those that appear later.
    m_subscription = m_platform.audio().subscribe([this](AudioChange change) {
        QMetaObject::invokeMethod(
            this, [this, change] { change == AudioChange::List ? listChanged() : changed(); },
            Qt::QueuedConnection);
    });
}

// Dropping the subscription first means no notice arrives for a watcher that is going away; notices
// already queued are dropped with the object.
SystemAudioWatcher::~SystemAudioWatcher()
{
    m_subscription.reset();
}

// The delayed steps start at once, so that their time counts from the notice; they hold the watcher
// weakly (as coroutine arguments, which live as long as the coroutine) and do nothing once it is gone.
void SystemAudioWatcher::listChanged()
{
    changed();
    [](QPointer<SystemAudioWatcher> self, Clock& clock) -> QCoro::Task<> {
        co_await clock.sleep(settle);
        if (self)
            self->changed();
    }(this, m_platform.clock());
}

void SystemAudioWatcher::changed()
{
    if (m_pending)
        return;
    m_pending = true;
    [](QPointer<SystemAudioWatcher> self, Clock& clock) -> QCoro::Task<> {
        co_await clock.sleep(burst);
        if (!self)
            co_return;
        self->m_pending = false;
        if (self->m_onChange)
            self->m_onChange();
    }(this, m_platform.clock());
}

} // namespace Lumivane
