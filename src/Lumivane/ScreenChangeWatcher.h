#pragma once

#include "Platform/Clock.h"

#include <QObject>
#include <cstdint>

class QScreen;

namespace Lumivane {

class UeventMonitor;
struct Uevent;

// Tells once that the screens changed (added, removed, rearranged, resized), however many signals a
// change brings: the application's screens and the kernel's DRM hot-plug events both count, and a
// burst of them ends `settle` after its last one. Main thread.
class ScreenChangeWatcher final : public QObject
{
    Q_OBJECT

public:
    static constexpr Clock::Duration defaultSettle = std::chrono::milliseconds(500);

    // Follows the application's screens when there is a GUI application.
    explicit ScreenChangeWatcher(
        Clock& clock, Clock::Duration settle = defaultSettle, QObject* parent = nullptr);
    ~ScreenChangeWatcher() override;

    // Also follows the kernel's DRM events.
    void watch(UeventMonitor& kernelEvents);

    // Something about the screens changed.
    void noteChange();

    // Whether a kernel event is one of a display being plugged or unplugged.
    static bool isDisplayEvent(const Uevent& event);

Q_SIGNALS:
    void changed();

private:
    void followScreen(QScreen* screen);

    Clock& m_clock;
    const Clock::Duration m_settle;
    std::uint64_t m_generation = 0;
};

} // namespace Lumivane
