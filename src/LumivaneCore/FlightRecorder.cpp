#include "FlightRecorder.h"

#include "FileError.h"
#include "JSONCoding.h"
#include "LumivanePaths.h"
#include "Platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

namespace Lumivane {

namespace {

const QString fileName = QStringLiteral("diagnostics.jsonl");

// Lines beyond the limit that the file may hold before it is cut back; reading the whole file after
// each append stays cheap while it is this small.
constexpr qint64 slack = 500;

} // namespace

FlightRecorder::FlightRecorder(const Clock& clock, QString folder)
    : m_clock(clock)
    , m_folder(std::move(folder))
    , m_worker([this] { run(); })
{ }

FlightRecorder::~FlightRecorder()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

FlightRecorder& FlightRecorder::shared()
{
    static FlightRecorder recorder;
    return recorder;
}

void FlightRecorder::record(const QString& event, const Fields& fields)
{
    QJsonObject object;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        object.insert(it.key(), it.value());
    if (!object.contains(QLatin1String("at")))
        object.insert(QLatin1String("at"), JSONCoding::dateText(m_clock.wallTime()));
    if (!object.contains(QLatin1String("event")))
        object.insert(QLatin1String("event"), event);
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(object));
    }
    m_wake.notify_one();
}

void FlightRecorder::flush()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

void FlightRecorder::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return !m_queue.empty() || m_stopping; });
        if (m_queue.empty())
            return;
        const QJsonObject object = std::move(m_queue.front());
        m_queue.pop_front();
        m_busy = true;
        lock.unlock();
        write(object);
        lock.lock();
        m_busy = false;
        if (m_queue.empty())
            m_idle.notify_all();
    }
}

void FlightRecorder::write(const QJsonObject& object) const
{
    QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact);
    line.append('\n');

    const QString folder = m_folder.isEmpty() ? LumivanePaths::support() : m_folder;
    try {
        LumivanePaths::ensure(folder);
    } catch (const FileError&) {
        // The open below fails too, and the event is lost, as any failure here loses it.
    }
    const QString path = QDir(folder).filePath(fileName);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write(line);
        file.close();
    }
    trim(path, limit);
}

void FlightRecorder::trim(const QString& path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray content = file.readAll();
    file.close();

    // Lines end in "\n"; a last line cut short without one still counts.
    const bool endsInNewline = content.endsWith('\n');
    const qint64 lines = content.count('\n') + (content.isEmpty() || endsInNewline ? 0 : 1);
    if (lines <= limit + slack)
        return;

    // Walk back over `limit` line breaks; the newest lines start after the last one found.
    qsizetype start = content.size() - (endsInNewline ? 1 : 0);
    for (qint64 found = 0; found < limit && start > 0; ++found)
        start = content.lastIndexOf('\n', start - 1);
    QByteArray newest = content.mid(start + 1);
    if (!newest.endsWith('\n'))
        newest.append('\n');

    // Unbuffered, so that a short write is seen and the old file kept rather than a cut one committed.
    QSaveFile replacement(path);
    if (!replacement.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    if (replacement.write(newest) == newest.size())
        replacement.commit();
}

} // namespace Lumivane
