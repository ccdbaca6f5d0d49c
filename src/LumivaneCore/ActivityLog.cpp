#include "ActivityLog.h"

#include "ActivityEntryDecoding.h"
#include "LumivanePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Lumivane {

namespace {

constexpr mode_t ownerOnly = 0600;

// Beyond this many days every entry is within reach; it also keeps the date arithmetic in range.
constexpr qint64 farDays = 100'000'000;

// Owns one file descriptor.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    { }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }
    bool close()
    {
        const int fd = std::exchange(m_fd, -1);
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// `now` minus `days` calendar days in the user's time zone, so a day across a clock change is one day;
// nothing (no limit) when that cannot be computed.
std::optional<QDateTime> cutOff(const QDateTime& now, qint64 days)
{
    if (days >= farDays)
        return std::nullopt;
    const QDateTime result = now.toLocalTime().addDays(-std::max(days, -farDays));
    if (!result.isValid())
        return std::nullopt;
    // Compared with every line: UTC compares without a time-zone lookup each time.
    return result.toUTC();
}

bool startedSince(const ActivityEntry& entry, const std::optional<QDateTime>& limit)
{
    return !limit || entry.started >= *limit;
}

// The file's bytes, or nothing when it cannot be read; a missing file reads as nothing too.
std::optional<QByteArray> readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return content;
}

// Calls `visit` with every line that is not empty.
template<typename Visit>
void forEachLine(QByteArrayView content, Visit visit)
{
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype end = content.indexOf('\n', start);
        if (end < 0)
            end = content.size();
        if (end > start)
            visit(content.sliced(start, end - start));
        start = end + 1;
    }
}

} // namespace

ActivityLog::ActivityLog(QString path, QObject* parent)
    : QObject(parent)
    , m_path(std::move(path))
{ }

ActivityLog& ActivityLog::shared()
{
    static ActivityLog log(LumivanePaths::activity());
    return log;
}

qint64 ActivityLog::keepDays() const
{
    std::lock_guard lock(m_lock);
    return m_keepDays;
}

void ActivityLog::setKeepDays(qint64 days)
{
    std::lock_guard lock(m_lock);
    m_keepDays = std::max<qint64>(1, days);
}

void ActivityLog::slider(
    ActivityKind kind, const QString& subject, std::optional<double> from, double to, const QDateTime& at)
{
    std::optional<ActivityEntry> ended;
    {
        std::lock_guard lock(m_lock);
        ended = m_aggregator.slider(kind, subject, from.value_or(to), to, at);
    }
    appendAndTell(ended);
}

void ActivityLog::moment(
    ActivityKind kind, const QString& subject, const std::optional<QString>& detail, const QDateTime& at)
{
    QList<ActivityEntry> written;
    {
        std::lock_guard lock(m_lock);
        written = m_aggregator.moment(kind, subject, detail, at);
    }
    appendAll(written);
}

void ActivityLog::checkpoint(const QDateTime& at)
{
    std::optional<ActivityEntry> ended;
    {
        std::lock_guard lock(m_lock);
        ended = m_aggregator.flush(at);
    }
    appendAndTell(ended);
}

void ActivityLog::closeOpenStretch()
{
    std::optional<ActivityEntry> ended;
    {
        std::lock_guard lock(m_lock);
        ended = m_aggregator.close();
    }
    appendAndTell(ended);
}

void ActivityLog::appendAll(const QList<ActivityEntry>& entries)
{
    bool wrote = false;
    for (const ActivityEntry& entry : entries)
        wrote = append(entry) || wrote;
    // Outside the lock: a listener may read the log at once.
    if (wrote)
        Q_EMIT changed();
}

void ActivityLog::appendAndTell(const std::optional<ActivityEntry>& entry)
{
    if (entry && append(*entry))
        Q_EMIT changed();
}

bool ActivityLog::append(const ActivityEntry& entry)
{
    std::optional<QByteArray> line = entry.toJsonLine();
    if (!line)
        return false;
    line->append('\n');

    std::lock_guard lock(m_lock);
    try {
        LumivanePaths::ensure(QFileInfo(m_path).absolutePath());
    } catch (const std::exception&) {
        // The open below fails too, and the entry is lost, as any failure here loses it.
    }
    FileDescriptor file(
        ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, ownerOnly));
    if (!file.isValid())
        return false;
    // A file made earlier with wider permissions becomes owner-only with the first entry of a run.
    if (!m_tightened) {
        ::fchmod(file.get(), ownerOnly);
        m_tightened = true;
    }
    const ssize_t written = ::write(file.get(), line->constData(), size_t(line->size()));
    return written > 0;
}

QList<ActivityEntry> ActivityLog::entries(qint64 within, const QDateTime& now) const
{
    QByteArray content;
    qint64 keepDays = 0;
    {
        std::lock_guard lock(m_lock);
        content = readAll(m_path).value_or(QByteArray());
        keepDays = m_keepDays;
    }

    const std::optional<QDateTime> limit = cutOff(now, std::min(within, keepDays));
    const std::optional<qint64> limitMSecs = limit ? std::optional(limit->toMSecsSinceEpoch()) : std::nullopt;
    QList<ActivityEntry> result;
    // Each line is decoded alone, so one damaged line (bad text encoding included) hides only itself.
    forEachLine(content, [&](QByteArrayView line) {
        // Most lines are older than the period shown: those are not read beyond their start.
        std::optional<ActivityEntry> entry = limitMSecs
            ? ActivityEntryDecoding::readStartedSince(line, *limitMSecs)
            : ActivityEntry::fromJsonLine(line);
        if (entry)
            result.append(std::move(*entry));
    });
    // Sorted on times taken once: comparing dates converts both each time. The file is mostly in the
    // order it was written, oldest first.
    std::vector<std::pair<qint64, qsizetype>> order;
    order.reserve(result.size());
    for (qsizetype i = 0; i < result.size(); ++i)
        order.emplace_back(result.at(i).started.toMSecsSinceEpoch(), i);
    const auto newerFirst = [](const auto& a, const auto& b) { return a.first > b.first; };
    if (std::is_sorted(order.begin(), order.end(), newerFirst))
        return result;
    const auto notOlder = [](const auto& a, const auto& b) { return a.first >= b.first; };
    if (std::adjacent_find(order.begin(), order.end(), notOlder) == order.end())
        std::reverse(order.begin(), order.end()); // no ties, so stable
    else
        std::stable_sort(order.begin(), order.end(), newerFirst);
    QList<ActivityEntry> sorted;
    sorted.reserve(result.size());
    for (const auto& [at, index] : order)
        sorted.append(std::move(result[index]));
    return sorted;
}

void ActivityLog::sweep(const QDateTime& now)
{
    if (sweepLocked(now))
        Q_EMIT changed();
}

bool ActivityLog::sweepLocked(const QDateTime& now)
{
    // Held from the read to the replacement, so that no entry appended in between is lost.
    std::lock_guard lock(m_lock);
    const std::optional<QByteArray> content = readAll(m_path);
    if (!content || content->isEmpty())
        return false;

    const std::optional<QDateTime> limit = cutOff(now, m_keepDays);
    QByteArray kept;
    kept.reserve(content->size());
    bool droppedAny = false;
    forEachLine(*content, [&](QByteArrayView line) {
        const std::optional<ActivityEntry> entry = ActivityEntry::fromJsonLine(line);
        if (entry && startedSince(*entry, limit)) {
            kept.append(line.data(), line.size());
            kept.append('\n');
        } else {
            droppedAny = true;
        }
    });
    return droppedAny && replacePrivately(m_path, kept);
}

bool ActivityLog::replacePrivately(const QString& path, const QByteArray& bytes)
{
    const QFileInfo info(path);
    const QString temporary = info.dir().filePath(QLatin1Char('.') + info.fileName() + QLatin1Char('.')
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".tmp"));
    const QByteArray temporaryName = QFile::encodeName(temporary);

    FileDescriptor file(
        ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly));
    if (!file.isValid())
        return false;
    const ssize_t written = ::write(file.get(), bytes.constData(), size_t(bytes.size()));
    const bool synced = ::fsync(file.get()) == 0;
    const bool closed = file.close();
    if (written != ssize_t(bytes.size()) || !synced || !closed) {
        ::unlink(temporaryName.constData());
        return false;
    }
    if (::rename(temporaryName.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(temporaryName.constData());
        return false;
    }
    return true;
}

} // namespace Lumivane
