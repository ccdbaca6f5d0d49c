#include "Build.h"

#include "JSONCoding.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>
#include <algorithm>
#include <vector>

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

// A date or time format of QLocale cut down to some of its fields, keeping the locale's order and
// the text between the fields that stay.
class FormatFields
{
public:
    // Unquoted letters right after a field belong to it, as in "d日", and so do dots when `dotsToo`
    // (the "d." of German dates); they go where the field goes.
    explicit FormatFields(const QString& format, bool dotsToo)
    {
        qsizetype at = 0;
        QString* literal = &m_leading;
        while (at < format.size()) {
            const QChar c = format.at(at);
            if (isFieldLetter(c)) {
                qsizetype end = at;
                while (end < format.size() && format.at(end) == c)
                    ++end;
                m_fields.push_back({ format.mid(at, end - at), {}, {} });
                at = end;
                // The suffix: the unquoted letters (or dots) that follow at once.
                while (at < format.size() && !isFieldLetter(format.at(at))
                    && (format.at(at).isLetter() || (dotsToo && format.at(at) == u'.'))) {
                    m_fields.back().suffix.append(format.at(at));
                    ++at;
                }
                literal = &m_fields.back().separator;
            } else if (c == u'\'') {
                // Quoted text up to the closing quote; two quotes stand for one.
                qsizetype end = at + 1;
                while (end < format.size()) {
                    if (format.at(end) == u'\'') {
                        if (end + 1 < format.size() && format.at(end + 1) == u'\'') {
                            end += 2;
                            continue;
                        }
                        break;
                    }
                    ++end;
                }
                end = std::min(end + 1, format.size());
                literal->append(format.mid(at, end - at));
                at = end;
            } else {
                literal->append(c);
                ++at;
            }
        }
    }

    // The fields for which `keep` holds, each with the text that stood before it.
    template<typename Keep>
    QString kept(Keep keep) const
    {
        QString result;
        bool any = false;
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            const Field& field = m_fields[i];
            if (!keep(field.text))
                continue;
            if (any)
                result += m_fields[i - 1].separator;
            else if (i == 0)
                result += m_leading;
            result += field.text + field.suffix;
            any = true;
            if (i + 1 == m_fields.size())
                result += field.separator;
        }
        return result;
    }

    bool has(QChar letter) const
    {
        return std::any_of(m_fields.begin(), m_fields.end(),
            [letter](const Field& field) { return field.text.front() == letter; });
    }

    static bool isFieldLetter(QChar c) { return QStringView(u"dMyhHmszaApPt").contains(c); }

private:
    struct Field
    {
        QString text;
        QString suffix;
        QString separator; // the text after the suffix, up to the next field
    };

    QString m_leading;
    std::vector<Field> m_fields;
};

bool hasField(const QString& format, QChar letter)
{
    return FormatFields(format, false).has(letter);
}

// Month and day from the locale's long date, in its order and words ("MMM d", "d. MMM", "M月d日"),
// without the weekday or the year; the month in its short form.
QString monthDayFormat(const QLocale& locale)
{
    QString format
        = FormatFields(locale.dateFormat(QLocale::LongFormat), true).kept([](const QString& field) {
              return field.front() == u'M' || (field.front() == u'd' && field.size() <= 2);
          });
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    if (!hasField(format, u'M') || !hasField(format, u'd'))
        return QStringLiteral("MMM d");
    return format;
}

} // namespace

// The locale's short time without seconds, fractions or zone: "h:mm AP", "HH:mm".
QString hourMinuteFormat(const QLocale& locale)
{
    const QString format
        = FormatFields(locale.timeFormat(QLocale::ShortFormat), false).kept([](const QString& field) {
              return !QStringView(u"szt").contains(field.front());
          });
    if ((!hasField(format, u'h') && !hasField(format, u'H')) || !hasField(format, u'm'))
        return QStringLiteral("HH:mm");
    return format;
}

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
    const QString format = monthDayFormat(locale) + QStringLiteral(", ") + hourMinuteFormat(locale);
    return locale.toString(date->toTimeZone(zone), format);
}

} // namespace Lumivane::Build
