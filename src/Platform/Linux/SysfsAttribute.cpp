/*
 * Moves whole sysfs attributes through unbuffered QFile calls; the two number readers parse the
 * trimmed text from readSysfsAttribute(), so a failed read and text that is not a number both end
 * as nothing.
 */
#include "SysfsAttribute.h"

#include <QFile>

namespace Lumivane {

std::optional<QByteArray> readSysfsAttribute(const QString& path)
{
    QFile file(path);
    // Unbuffered: a sysfs attribute is produced in one read.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    const QByteArray text = file.read(4096);
    // read() gives an empty array for a failure as well as for an empty file; only error() tells
    // the two apart.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return text.trimmed();
}

std::optional<qint64> readSysfsInteger(const QString& path)
{
    const std::optional<QByteArray> text = readSysfsAttribute(path);
    if (!text)
        return std::nullopt;
    bool ok = false;
    // With base 10 fixed, "0x10" is refused and "010" is ten; empty text fails too.
    const qint64 value = text->toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<double> readSysfsNumber(const QString& path)
{
    const std::optional<QByteArray> text = readSysfsAttribute(path);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double value = text->toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

bool writeSysfsAttribute(const QString& path, const QByteArray& text)
{
    QFile file(path);
    // No truncation: sysfs attributes take one write of the whole value.
    if (!file.open(QIODevice::WriteOnly | QIODevice::ExistingOnly | QIODevice::Unbuffered))
        return false;
    // A short write counts as a failure, as does the -1 of an error.
    return file.write(text) == text.size();
}

} // namespace Lumivane
