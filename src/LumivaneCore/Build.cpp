#include "Build.h"

#include "JSONCoding.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>

// The resource lives in this static library; naming its initialiser keeps it linked in.
static void initStampResource()
{
    Q_INIT_RESOURCE(lumivane_stamp);
}

namespace Lumivane::Build {

namespace {

const QString separator = QStringLiteral(" · ");

Stamp readStamp()
{
    initStampResource();
    for (const char* path : { ":/Stamp/build-stamp.json", ":/build-stamp.json" }) {
        QFile file(QString::fromLatin1(path));
        if (file.exists())
            return file.open(QIODevice::ReadOnly) ? Stamp::decode(file.readAll()) : Stamp::unknown();
    }
    return Stamp::unknown();
}

// Month and day in the order the locale writes dates, such as "Mar 4" or "4. März".
QString monthDayFormat(const QLocale& locale)
{
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype day = shortDate.indexOf(u'd');
    const qsizetype month = shortDate.indexOf(u'M');
    if (day < 0 || month < 0 || month < day)
        return QStringLiteral("MMM d");
    return shortDate.contains(QStringLiteral("d.")) ? QStringLiteral("d. MMM") : QStringLiteral("d MMM");
}

} // namespace

Stamp Stamp::unknown()
{
    const QString unknown = QStringLiteral("unknown");
    return { unknown, unknown, {}, unknown, {} };
}

Stamp Stamp::decode(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return unknown();
    const QJsonObject object = document.object();
    const auto text
        = [&](const char* key) { return JSONCoding::decodeString(object.value(QLatin1String(key))); };
    const auto sha = text("sha");
    const auto subject = text("subject");
    const auto committed = text("committed");
    const auto branch = text("branch");
    const auto builtAt = text("built_at");
    if (!sha || !subject || !committed || !branch || !builtAt)
        return unknown();
    return { *sha, *subject, *committed, *branch, *builtAt };
}

bool Stamp::dirty() const
{
    return sha.endsWith(u'+');
}

std::optional<QDateTime> Stamp::committedDate() const
{
    return JSONCoding::parseDate(committed);
}

std::optional<QDateTime> Stamp::builtAtDate() const
{
    return JSONCoding::parseDate(builtAt);
}

const Stamp& stamp()
{
    static const Stamp read = readStamp();
    return read;
}

QString sha()
{
    return stamp().sha;
}
bool dirty()
{
    return stamp().dirty();
}
QString subject()
{
    return stamp().subject;
}
QString branch()
{
    return stamp().branch;
}
std::optional<QDateTime> committed()
{
    return stamp().committedDate();
}
std::optional<QDateTime> builtAt()
{
    return stamp().builtAtDate();
}

QString version()
{
    const QString declared = QCoreApplication::applicationVersion();
    return declared.isEmpty() ? QStringLiteral("0") : declared;
}

QString name()
{
    // A GUI application has a display name; a plain core application only its name.
    if (const QCoreApplication* application = QCoreApplication::instance()) {
        const QString display = application->property("applicationDisplayName").toString();
        if (!display.isEmpty())
            return display;
    }
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("This app") : name;
}

QString shortText()
{
    return shortText(stamp(), version());
}

QString shortText(const Stamp& stamp, const QString& version)
{
    return QStringLiteral("v") + version + separator + stamp.sha;
}

QString line()
{
    return line(stamp(), version());
}

QString line(const Stamp& stamp, const QString& version)
{
    return shortText(stamp, version) + QStringLiteral(" · built ") + when(stamp.builtAtDate());
}

QString when(const std::optional<QDateTime>& date)
{
    return when(date, QLocale(), QTimeZone::systemTimeZone());
}

QString when(const std::optional<QDateTime>& date, const QLocale& locale, const QTimeZone& zone)
{
    if (!date)
        return QStringLiteral("unknown");
    const QString format
        = monthDayFormat(locale) + QStringLiteral(", ") + locale.timeFormat(QLocale::ShortFormat);
    return locale.toString(date->toTimeZone(zone), format);
}

} // namespace Lumivane::Build
