#pragma once

#include "ActivityEntry.h"

#include <QByteArrayView>
#include <QtGlobal>
#include <optional>

namespace Lumivane {

// The two readers behind ActivityEntry::fromJsonLine(), apart so that they can be held side by side.
namespace ActivityEntryDecoding {

// Only lines in the exact form toJsonLine() writes (whole-second UTC dates, ASCII text without
// escapes, keys known and each once); nothing for any other line, readable or not.
std::optional<ActivityEntry> readWrittenForm(QByteArrayView line);
// Any JSON line; nothing for a line that is not an entry.
std::optional<ActivityEntry> readAnyForm(QByteArrayView line);
// ActivityEntry::fromJsonLine() for an entry that started at or after `since` (milliseconds since the
// epoch), and nothing for one that started before. Lines in the written form that started before are
// not read beyond their start.
std::optional<ActivityEntry> readStartedSince(QByteArrayView line, qint64 since);

} // namespace ActivityEntryDecoding

} // namespace Lumivane
