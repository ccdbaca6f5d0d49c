#include "JSONStore.h"

#include "FileError.h"
#include "LumivanePaths.h"
#include "Platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace Lumivane {

namespace {

// Numbered names after the first; enough for any number of rescues within one second.
constexpr int rescueAttempts = 100;

bool taken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// "settings.broken-…Z.json" becomes "settings.broken-…Z-2.json".
QString numbered(const QString& name, int number)
{
    QString result = name;
    result.insert(name.size() - int(qstrlen(".json")), QStringLiteral("-%1").arg(number));
    return result;
}

} // namespace

JSONStoreFile::JSONStoreFile(QString path, FlightRecorder& recorder, const Clock& clock)
    : m_path(std::move(path))
    , m_recorder(&recorder)
    , m_clock(&clock)
    , m_kept(std::make_shared<Kept>())
{ }

std::variant<JSONStoreFile::Missing, JSONStoreFile::Unreadable, QJsonValue> JSONStoreFile::read() const
{
    if (!QFileInfo::exists(m_path))
        return Missing {};
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return Unreadable { file.errorString() };
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Unreadable { file.errorString() };
    QString error;
    std::optional<QJsonValue> json = JSONCoding::parse(bytes, &error);
    if (!json)
        return Unreadable { error };
    return *json;
}

QString JSONStoreFile::rescueName(const QString& fileName, const QDateTime& at)
{
    // The last extension goes; a leading dot names a hidden file and is no extension.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString stem = dot > 0 ? fileName.left(dot) : fileName;
    QString time = JSONCoding::dateText(at);
    time.replace(u':', u'-');
    return stem + QStringLiteral(".broken-") + time + QStringLiteral(".json");
}

JSONStoreFile::Move JSONStoreFile::moveAside() const
{
    const QFileInfo info(m_path);
    const QString first = rescueName(info.fileName(), m_clock->wallTime());
    QString name = first;
    QString error = QStringLiteral("every rescue name is taken");
    // A rename that does not replace: a damaged file rescued earlier in the same second keeps its
    // name, and this one takes the next number.
    for (int attempt = 1; attempt <= rescueAttempts; ++attempt) {
        name = attempt == 1 ? first : numbered(first, attempt);
        const QString target = info.dir().filePath(name);
        if (taken(target))
            continue;
        QFile file(m_path);
        if (file.rename(target))
            return { name, std::nullopt };
        error = file.errorString();
        if (!taken(target))
            break;
    }
    return { name, error };
}

QString JSONStoreFile::rescue(const QString& error) const
{
    const QString fileName = QFileInfo(m_path).fileName();
    const Move move = moveAside();
    m_recorder->record(QStringLiteral("settings-unreadable"),
        { { QStringLiteral("file"), fileName }, { QStringLiteral("moved-to"), move.name },
            { QStringLiteral("error"), error } });

    std::lock_guard lock(m_kept->mutex);
    if (move.error) {
        // Saving over it would lose whatever the user had in it.
        m_recorder->record(QStringLiteral("broken-file-kept"),
            { { QStringLiteral("file"), fileName }, { QStringLiteral("error"), *move.error } });
        m_kept->error = error;
        return fileName;
    }
    m_kept->error.reset();
    return move.name;
}

void JSONStoreFile::write(const QJsonValue& json, const Check& check) const
{
    const QFileInfo info(m_path);
    LumivanePaths::ensure(info.absolutePath());

    const std::optional<QByteArray> bytes = JSONCoding::serialize(json, JSONCoding::Layout::pretty);
    if (!bytes)
        throw FileError(
            QStringLiteral("The value for %1 could not be written as JSON.").arg(info.fileName()));
    // Read back as the next load will: a value that would not decode (an invalid date is written as
    // no date) would have the whole file moved aside then.
    QString parseError;
    const std::optional<QJsonValue> written = JSONCoding::parse(*bytes, &parseError);
    const std::optional<QString> unreadable = written ? check(*written) : parseError;
    if (unreadable)
        throw FileError(QStringLiteral("The value for %1 could not be written as JSON that reads back: %2")
                            .arg(info.fileName(), *unreadable));

    {
        // An unreadable file that could not be moved aside at load gets another try now; while it
        // stays, nothing replaces it. One mended since then is replaced as usual.
        std::lock_guard lock(m_kept->mutex);
        const auto mended = [&] {
            const auto content = read();
            const auto* value = std::get_if<QJsonValue>(&content);
            return value && !check(*value);
        };
        if (m_kept->error && taken(m_path) && !mended()) {
            const Move move = moveAside();
            if (move.error) {
                throw FileError(QStringLiteral("The unreadable %1 could not be moved aside and is kept: %2")
                                    .arg(info.fileName(), *move.error));
            }
            m_recorder->record(QStringLiteral("settings-unreadable"),
                { { QStringLiteral("file"), info.fileName() }, { QStringLiteral("moved-to"), move.name },
                    { QStringLiteral("error"), *m_kept->error } });
        }
        m_kept->error.reset();
    }

    // Unbuffered, so that a short write shows in write()'s count: a buffered one can be cut short
    // while flushing and still be committed.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw FileError(QStringLiteral("Could not write %1: %2").arg(info.fileName(), file.errorString()));
    if (!LumivanePaths::makePrivate(file) || file.write(*bytes) != bytes->size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        throw FileError(QStringLiteral("Could not write %1: %2").arg(info.fileName(), error));
    }
    if (!file.commit())
        throw FileError(QStringLiteral("Could not write %1: %2").arg(info.fileName(), file.errorString()));
}

} // namespace Lumivane
