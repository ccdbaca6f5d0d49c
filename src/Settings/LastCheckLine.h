#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

namespace Lumivane {

// When the last update check ran, as the About pane says it: "Never checked", "Last check: Today, 9:05 AM",
// "Last check: Yesterday, 9:05 AM", else "Last check: Mar 4, 9:05 AM", the days counted in the time
// zone of `now` and the words in the locale's order.
QString lastCheckLine(const std::optional<QDateTime>& last, const QDateTime& now, const QLocale& locale);

} // namespace Lumivane
