#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace Lumivane {

// Small reads and writes of sysfs attribute files. A missing or unreadable file gives nothing or false.

// The file's text, without surrounding white space; at most 4 KiB is read.
std::optional<QByteArray> readSysfsAttribute(const QString& path);
// The file's text as a whole decimal number.
std::optional<qint64> readSysfsInteger(const QString& path);
// The file's text as a decimal number, which may have a fraction or an exponent.
std::optional<double> readSysfsNumber(const QString& path);
bool writeSysfsAttribute(const QString& path, const QByteArray& text);

} // namespace Lumivane
