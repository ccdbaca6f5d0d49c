/*
 * Builds the texts for the launch's records and printed lines from values handed in. It writes and
 * prints nothing itself, so the caller decides where each text goes.
 */
#include "LaunchReport.h"

#include <QStringList>
#include <array>
#include <cstdio>

namespace Lumivane::LaunchReport {

namespace {

// As C's "%.2f" writes it, whatever the locale's decimal sign.
QString twoDecimals(double value)
{
    // Under a locale with a decimal comma, 0.5 is first written as "0,50" and then becomes "0.50".
    // Longer output is cut to fit the buffer, terminator included.
    std::array<char, 64> text {};
    std::snprintf(text.data(), text.size(), "%.2f", value);
    return QString::fromLatin1(text.data()).replace(QLatin1Char(','), QLatin1Char('.'));
}

} // namespace

QString statusName(LoginItem::Status status)
{
    switch (status) {
    case LoginItem::Status::enabled:
        return QStringLiteral("enabled");
    case LoginItem::Status::disabled:
        return QStringLiteral("disabled");
    case LoginItem::Status::blockedBySystem:
        return QStringLiteral("blockedBySystem");
    }
    // Reached only by a value outside the named ones, which gives a null string.
    return {};
}

FlightRecorder::Fields storedDisplays(const std::map<QString, DisplaySettings>& displays)
{
    QStringList rows;
    // The map's order fixes the row order. A display "A" with brightness 0.5 that is excluded
    // gives "A b:0.50 excluded"; one with nothing set gives its key alone.
    for (const auto& [key, settings] : displays) {
        QStringList parts { key };
        if (settings.brightness)
            parts.append(QStringLiteral("b:") + twoDecimals(*settings.brightness));
        if (settings.allowSoftwareDimming)
            parts.append(QStringLiteral("software-dimming"));
        if (settings.excluded)
            parts.append(QStringLiteral("excluded"));
        rows.append(parts.join(QLatin1Char(' ')));
    }
    return { { QStringLiteral("count"), QString::number(displays.size()) },
        { QStringLiteral("rows"), rows.join(QStringLiteral(" | ")) } };
}

QString gammaRecovered(const QString& productName, qsizetype displays)
{
    // One display reads "1 display was", while 0 or 3 read "0 displays were" and "3 displays
    // were".
    return productName + QStringLiteral(" closed while ") + QString::number(displays)
        + QStringLiteral(" display") + (displays == 1 ? QStringLiteral(" was") : QStringLiteral("s were"))
        + QStringLiteral(" dimmed in software. Put back.");
}

QString loginItemLine(bool enable, const std::optional<QString>& error, LoginItem::Status statusAfter)
{
    // An error wins over everything else: the line then gives neither the requested setting nor
    // the status.
    if (error)
        return QStringLiteral("login item refused: ") + *error;
    return QStringLiteral("login item set to ") + (enable ? QStringLiteral("true") : QStringLiteral("false"))
        + QStringLiteral("; status is now ") + statusName(statusAfter);
}

} // namespace Lumivane::LaunchReport
