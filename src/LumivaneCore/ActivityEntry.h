#pragma once

#include "ActivityKind.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <optional>

namespace Lumivane {

// One line of the activity log: a stretch of level changes (with `from` and `to`) or a moment (with an
// optional `detail`).
struct ActivityEntry
{
    QString id; // a UUID in upper case
    ActivityKind kind = ActivityKind::brightness;
    QString subject;
    std::optional<double> from;
    std::optional<double> to;
    std::optional<QString> detail;
    QDateTime started;
    QDateTime ended;
    qint64 changes = 1;

    bool operator==(const ActivityEntry&) const = default;

    // A stretch that ended where it began, to the hundredth.
    bool isNoOp() const;

    static QString newId();

    // One compact JSON object with the keys in field order and absent fields left out, without the
    // line break. Nothing when the entry cannot be written (a level that is not a number, a bad date).
    std::optional<QByteArray> toJsonLine() const;
    // Keys in any order; unknown keys are ignored. Nothing for a line that is not an entry.
    static std::optional<ActivityEntry> fromJsonLine(QByteArrayView line);
};

} // namespace Lumivane
