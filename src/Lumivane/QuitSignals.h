#pragma once

#include <QObject>
#include <csignal>

class QSocketNotifier;

namespace Lumivane {

// Turns SIGTERM and SIGINT into a request to quit on the main thread, so that a system shutdown or a
// Ctrl+C in a terminal goes through the application's own quitting (gamma put back, the log's open
// stretch written). The handler only writes a byte to a socket that the event loop watches. One per
// process; the previous handlers come back when it goes.
class QuitSignals final : public QObject
{
    Q_OBJECT

public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

    // Whether the handlers are in place.
    bool isWatching() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void quitRequested(int signal);

private:
    void readSignals();

    QSocketNotifier* m_notifier = nullptr;
    struct sigaction m_previousTerm
    {
    };
    struct sigaction m_previousInt
    {
    };
};

} // namespace Lumivane
