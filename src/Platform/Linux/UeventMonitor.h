#pragma once

#include "Uevent.h"

#include <QObject>
#include <memory>

class QSocketNotifier;

namespace Lumivane {

// Kernel device events, from a NETLINK_KOBJECT_UEVENT socket watched on the creating thread's event loop.
// Only events that the kernel itself sent are passed on.
class UeventMonitor : public QObject
{
    Q_OBJECT

public:
    // A monitor without a socket, which passes on only what is emitted on it.
    explicit UeventMonitor(QObject* parent = nullptr);
    ~UeventMonitor() override;

    // Opens the kernel's event socket; nothing when it cannot be opened.
    static std::unique_ptr<UeventMonitor> openKernelEvents();

Q_SIGNALS:
    void eventReceived(const Lumivane::Uevent& event);

private:
    void readPending();

    int m_socket = -1;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace Lumivane
