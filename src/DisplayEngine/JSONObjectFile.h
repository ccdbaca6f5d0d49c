#pragma once

#include <QFileDevice>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace Lumivane {

// The small JSON files the engine keeps beside its journal: one object each, written whole and read
// with a size limit.
namespace JSONObjectFile {

// Writes the object compactly and atomically, creating the folder when missing. With permissions, the
// temporary file gets them before anything is written, so the content is never more widely readable.
// False when the path is empty or anything fails.
bool write(const QJsonObject& object, const QString& path,
    std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// The object in the file; nothing when the path is not a regular file (a pipe or a device in its place
// must not block or flood the launch), cannot be read, is larger than maximumSize bytes or does not hold
// a JSON object.
std::optional<QJsonObject> read(const QString& path, qint64 maximumSize);

} // namespace JSONObjectFile

} // namespace Lumivane
