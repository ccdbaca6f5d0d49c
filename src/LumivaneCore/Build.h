#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace Lumivane {

// Where the running program came from, read once from the build stamp packed into it.
namespace Build {

// The stamp's five texts. A stamp that is missing, unreadable or lacks any of them is replaced whole
// by unknown(): a partly valid stamp is never used.
struct Stamp
{
    QString sha; // the commit, with "+" when the tree had uncommitted changes
    QString subject;
    QString committed; // ISO 8601 internet date-time
    QString branch;
    QString builtAt; // ISO 8601 internet date-time

    bool operator==(const Stamp&) const = default;

    static Stamp unknown();
    static Stamp decode(const QByteArray& json);

    bool dirty() const;
    std::optional<QDateTime> committedDate() const;
    std::optional<QDateTime> builtAtDate() const;
};

// The stamp of this build, read on first use.
const Stamp& stamp();

QString sha();
bool dirty();
QString subject();
QString branch();
std::optional<QDateTime> committed();
std::optional<QDateTime> builtAt();

// The application's version as it declares it, else "0".
QString version();
// The application's display name, else its name, else "This app".
QString name();

// "v1.2.0 · 4f2c9e1+"
QString shortText();
QString shortText(const Stamp& stamp, const QString& version);
// "v1.2.0 · 4f2c9e1+ · built Mar 4, 5:06 PM"
QString line();
QString line(const Stamp& stamp, const QString& version);

// A date as month, day, hour and minute in the user's locale and time zone ("Mar 4, 5:06 PM"), or
// "unknown" without one.
// The locale's short time as hour and minute, without seconds or zone: "h:mm AP", "HH:mm".
QString hourMinuteFormat(const QLocale& locale);
QString when(const std::optional<QDateTime>& date);
QString when(const std::optional<QDateTime>& date, const QLocale& locale, const QTimeZone& zone);

} // namespace Build

} // namespace Lumivane
