#pragma once

#include <QMetaObject>
#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>

namespace Lumivane {

class Clock;

// Keeps a window's idea of a system permission fresh without the user doing anything. While its view is
// shown it runs the re-check when the view appears, whenever the application becomes active, whenever any
// of its windows becomes the focus window and after the machine wakes; and, while the permission is
// missing, once per interval on the clock, the first call one whole interval after the loop starts. It
// knows nothing of the permission itself: the owner reads it in the re-check and reports back through
// setMissing().
class PermissionRecheck final : public QObject
{
    Q_OBJECT

public:
    using Recheck = std::function<void()>;

    // The clock outlives the object.
    PermissionRecheck(
        Clock& clock, std::chrono::nanoseconds interval, Recheck recheck, QObject* parent = nullptr);
    ~PermissionRecheck() override;

    // The owner's view came on screen: re-checks once and starts listening and, when missing, polling.
    void appear();
    // The view went away: no further call until it appears again.
    void disappear();
    bool isShown() const { return m_shown; }

    // A change stops the running loop and starts a new one for the new value; a loop for a permission
    // that is not missing ends at once.
    void setMissing(bool missing);
    bool isMissing() const { return m_missing; }
    // Whether a periodic loop is running.
    bool isPolling() const { return m_polling; }

public Q_SLOTS:
    // The machine woke: a periodic wait that slept through its deadline would otherwise wait on, since
    // the clock does not count time asleep.
    void resumed();

private:
    void fire();
    void restartLoop();

    Clock& m_clock;
    const std::chrono::nanoseconds m_interval;
    const Recheck m_recheck;
    bool m_shown = false;
    bool m_missing = false;
    bool m_polling = false;
    // Each loop runs only while it is the newest one.
    std::uint64_t m_generation = 0;
    QMetaObject::Connection m_activeConnection;
    QMetaObject::Connection m_focusConnection;
};

} // namespace Lumivane
