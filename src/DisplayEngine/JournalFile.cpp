#include "JournalFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <limits>
#include <optional>

namespace Lumivane::JournalFile {

namespace {

// A journal names a handful of displays; anything far larger is not ours, and reading it whole, or
// acting on every member, would stall the launch.
constexpr qint64 maximumSize = 64 * 1024;

// The display number that a member name spells: decimal digits after an optional sign, within 32 bits.
std::optional<std::uint32_t> parseDisplayNumber(QStringView name)
{
    bool negative = false;
    if (!name.isEmpty() && (name.front() == u'+' || name.front() == u'-')) {
        negative = name.front() == u'-';
        name = name.mid(1);
    }
    if (name.isEmpty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const QChar c : name) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c.unicode() - u'0');
        if (value > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
    }
    // "-0" is zero; any other negative number is no display.
    if (negative && value != 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

} // namespace

void write(const Factors& factors, const QString& path)
{
    if (path.isEmpty())
        return;
    QJsonObject object;
    for (const auto& [display, factor] : factors)
        object.insert(QString::number(display), factor);
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);

    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return;
    }
    file.commit();
}

Factors read(const QString& path)
{
    // Only a regular file: a pipe or a device in its place must not block or flood the launch.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.read(maximumSize + 1);
    if (bytes.size() > maximumSize)
        return {};

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonObject object = document.object();
    Factors factors;
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One value that is not a number makes the whole object unreadable.
        if (!it.value().isDouble())
            return {};
        if (const auto display = parseDisplayNumber(it.key()))
            factors.insert_or_assign(*display, it.value().toDouble());
    }
    return factors;
}

} // namespace Lumivane::JournalFile
