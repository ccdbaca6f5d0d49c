#pragma once

#include "LumivaneCore/ActivityEntry.h"
#include "LumivaneCore/ActivityKind.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace Lumivane::ActivityRow {

// What one line of the Activity Log shows.

// The symbol name drawn for a kind.
QString symbol(ActivityKind kind);
// The line's sentence, such as "Studio: brightness 40% → 75%".
QString headline(const ActivityEntry& entry);
// A level as a whole percent; "an unknown level" when there is none or it is no level at all (outside
// 0 to 1, or not a number), as in a log edited by hand.
QString percent(std::optional<double> level);
// When it happened: the start in the locale's short time, or a range "start–end" when the line stands
// for several changes or a minute or more and the end reads differently.
QString when(const ActivityEntry& entry, const QLocale& locale, const QTimeZone& zone);

} // namespace Lumivane::ActivityRow
