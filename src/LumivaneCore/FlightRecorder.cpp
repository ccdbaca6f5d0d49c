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

// Lines beyond the limit that the file may hold before it is cut back, so that cutting, which reads the
// whole file, happens once in this many lines.
constexpr qint64 slack = 500;

// Lines end in "\n"; a last line cut short without one still counts.
qint64 lineCount(const QByteArray& content)
{
    const bool endsInNewline = content.endsWith('\n');
    return content.count('\n') + (content.isEmpty() || endsInNewline ? 0 : 1);
}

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

void FlightRecorder::write(const QJsonObject& object)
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
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, LumivanePaths::privateFile))
        return;
    LumivanePaths::makePrivate(file);
    const qint64 before = file.size();
    if (path != m_tally.path || before != m_tally.size) {
        // A file not counted yet, or changed by someone else since: counted once.
        QFile reading(path);
        m_tally = { path, before, reading.open(QIODevice::ReadOnly) ? lineCount(reading.readAll()) : 0 };
    }
    const bool written = file.write(line) == line.size() && file.flush();
    file.close();
    if (!written) {
        m_tally = {};
        return;
    }
    m_tally.size += line.size();
    ++m_tally.lines;
    if (m_tally.lines > limit + slack)
        m_tally = trim(path, limit).value_or(Tally {});
}

std::optional<FlightRecorder::Tally> FlightRecorder::trim(const QString& path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray content = file.readAll();
    file.close();

    const bool endsInNewline = content.endsWith('\n');
    const qint64 lines = lineCount(content);
    if (lines <= limit + slack)
        return Tally { path, content.size(), lines };

    // Walk back over `limit` line breaks; the newest lines start after the last one found.
    qsizetype start = content.size() - (endsInNewline ? 1 : 0);
    for (qint64 found = 0; found < limit && start > 0; ++found)
        start = content.lastIndexOf('\n', start - 1);
    QByteArray newest = content.mid(start + 1);
    if (!newest.endsWith('\n'))
        newest.append('\n');

    // Unbuffered, so that a short write is seen and the old file kept rather than a cut one committed.
    QSaveFile replacement(path);
    if (!replacement.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        || !LumivanePaths::makePrivate(replacement))
        return std::nullopt;
    if (replacement.write(newest) != newest.size() || !replacement.commit())
        return std::nullopt;
    return Tally { path, newest.size(), lineCount(newest) };
}

} // namespace Lumivane
