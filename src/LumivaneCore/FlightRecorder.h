#pragma once

#include "ProcessClock.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace Lumivane {

class Clock;

// The technical log: each event becomes one compact JSON line in "diagnostics.jsonl", stamped with the
// time of the call. Recording never waits for the file and never fails visibly; the lines are written
// by one worker thread in the order the calls reached it, and the file is cut back to its newest
// `limit` lines once it holds 500 more.
class FlightRecorder
{
public:
    using Fields = QMap<QString, QString>;

    static constexpr qint64 limit = 4000;

    // Writes into `folder`; without one, into the support folder as it is at each write.
    explicit FlightRecorder(const Clock& clock = processClock(), QString folder = {});
    // Writes everything still queued, then stops the worker.
    ~FlightRecorder();

    FlightRecorder(const FlightRecorder&) = delete;
    FlightRecorder& operator=(const FlightRecorder&) = delete;

    // The recorder of the process, writing into the support folder.
    static FlightRecorder& shared();

    // Any thread. The caller's "at" or "event" field wins over the recorder's own.
    void record(const QString& event, const Fields& fields = {});

    // Waits until every event recorded so far is in the file; for tests and for quitting.
    void flush();

private:
    // The lines and size of the file the worker last wrote, so that an append costs its own line only.
    struct Tally
    {
        QString path;
        qint64 size = -1;
        qint64 lines = 0;
    };

    void run();
    void write(const QJsonObject& object);
    // Cuts the file back to its newest `limit` lines; the file's tally afterwards, none when it failed.
    static std::optional<Tally> trim(const QString& path, qint64 limit);

    const Clock& m_clock;
    const QString m_folder;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<QJsonObject> m_queue;
    bool m_busy = false;
    bool m_stopping = false;
    // The worker's alone.
    Tally m_tally;
    std::thread m_worker;
};

} // namespace Lumivane
