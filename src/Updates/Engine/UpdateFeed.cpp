/*
 * Reads the release feed into items and writes items back as a feed. parse() is strict: a small
 * reader for each kind of member returns none for a malformed value, and one bad item rejects the
 * whole document instead of being skipped. The readers build on each other, with item() calling
 * enclosure() and both relying on optionalText(). document() goes the other way and checks
 * nothing, so an item that breaks the rules is written as it stands and refused when read again.
 */
#include "UpdateFeed.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace Lumivane::UpdateFeed {

namespace {

// A member that is absent reads as empty; one of another type makes the item malformed.
std::optional<QString> optionalText(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // An explicit null counts as absent too. Callers can so tell a missing member (an empty
    // string) from a malformed one (none).
    if (value.isUndefined() || value.isNull())
        return QString();
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// A version is shown and recorded as it stands: digits, letters, dots, dashes and plus, nothing that
// could read as markup.
std::optional<QString> optionalVersion(const QJsonObject& object, const char* key)
{
    std::optional<QString> text = optionalText(object, key);
    if (!text)
        return std::nullopt;
    // An empty version passes, as all_of holds when there are no characters. "1.0-b2+7" is kept
    // and "1.0 (7)" is refused for its space and brackets. The ranges are spelled out because
    // QChar's own letter and digit tests also accept characters outside ASCII.
    const bool plain = std::all_of(text->cbegin(), text->cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'.'
            || c == u'-' || c == u'+';
    });
    return plain ? text : std::nullopt;
}

// Has three outcomes: an empty QUrl for an absent or empty member, none for text that is no valid
// absolute address, and otherwise the address. Which schemes may be used is UpdateTransport's rule
// and is not checked here.
std::optional<QUrl> optionalAddress(const QJsonObject& object, const char* key)
{
    const std::optional<QString> text = optionalText(object, key);
    if (!text)
        return std::nullopt;
    if (text->isEmpty())
        return QUrl();
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}

std::optional<UpdateItem::Enclosure> enclosure(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const std::optional<QUrl> url = optionalAddress(object, "url");
    const QJsonValue length = object.value(QLatin1String("length"));
    const std::optional<QString> digest = optionalText(object, "sha256");
    const std::optional<QString> signature = optionalText(object, "signature");
    // An absent url comes back as an empty QUrl, not as none, so emptiness needs its own test. An
    // absent digest or signature is empty as well and fails the size checks below.
    if (!url || url->isEmpty() || !length.isDouble() || !digest || !signature)
        return std::nullopt;
    // JSON numbers arrive as doubles. The range is tested before the cast, which would be
    // undefined for a value that qint64 cannot hold. The cast drops any fraction, so 1024.5
    // becomes 1024, no longer matches and is refused.
    const double bytes = length.toDouble();
    // Whole numbers only, and no larger than any release of ours.
    if (bytes < 1 || bytes > double(UpdateFeed::maxArchiveBytes)
        || bytes != static_cast<double>(static_cast<qint64>(bytes)))
        return std::nullopt;
    // fromHex() skips characters that are not hex digits. The bytes are therefore encoded again
    // and compared with the lower-cased text: a digest with separators is refused even when 32
    // bytes come out, while upper-case hex is accepted.
    const QByteArray sha256 = QByteArray::fromHex(digest->toLatin1());
    const auto decoded
        = QByteArray::fromBase64Encoding(signature->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (sha256.size() != 32 || sha256.toHex() != digest->toLower().toLatin1() || !decoded
        || decoded.decoded.size() != 64)
        return std::nullopt;
    return UpdateItem::Enclosure { *url, static_cast<qint64>(bytes), sha256, decoded.decoded };
}

std::optional<UpdateItem> item(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    UpdateItem result;
    const auto version = optionalVersion(object, "version");
    const auto displayVersion = optionalVersion(object, "displayVersion");
    const auto date = optionalText(object, "pubDate");
    const auto minimum = optionalText(object, "minimumSystemVersion");
    const auto maximum = optionalText(object, "maximumSystemVersion");
    const auto notes = optionalAddress(object, "releaseNotesURL");
    const auto fullNotes = optionalAddress(object, "fullReleaseNotesURL");
    const auto description = optionalText(object, "description");
    const auto archive = enclosure(object.value(QLatin1String("enclosure")));
    if (!version || !displayVersion || !date || !minimum || !maximum || !notes || !fullNotes || !description
        || !archive)
        return std::nullopt;
    result.version = *version;
    // A feed that gives only version "412" shows "412" as well; when both are absent, both stay
    // empty.
    result.displayVersion = displayVersion->isEmpty() ? *version : *displayVersion;
    // An absent date leaves the item without one, but a date that is given must parse or the item
    // is malformed.
    if (!date->isEmpty()) {
        const QDateTime parsed = QDateTime::fromString(*date, Qt::ISODate);
        if (!parsed.isValid())
            return std::nullopt;
        result.date = parsed;
    }
    result.minimumSystemVersion = *minimum;
    result.maximumSystemVersion = *maximum;
    result.releaseNotesURL = *notes;
    result.fullReleaseNotesURL = *fullNotes;
    result.description = *description;
    result.enclosure = *archive;
    return result;
}

} // namespace

std::optional<QList<UpdateItem>> parse(const QByteArray& document)
{
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(document, &error);
    // A top-level array is valid JSON too, so the absence of a parse error is not enough.
    if (error.error != QJsonParseError::NoError || !parsed.isObject())
        return std::nullopt;
    // A missing "items" gives an undefined value, which is no array. An empty array is a sound
    // feed and gives an empty list, not none.
    const QJsonValue items = parsed.object().value(QLatin1String("items"));
    if (!items.isArray())
        return std::nullopt;
    QList<UpdateItem> result;
    for (const QJsonValue& value : items.toArray()) {
        std::optional<UpdateItem> next = item(value);
        if (!next)
            return std::nullopt;
        result.append(std::move(*next));
    }
    return result;
}

QByteArray document(const QList<UpdateItem>& items)
{
    QJsonArray list;
    for (const UpdateItem& item : items) {
        QJsonObject object { { QStringLiteral("version"), item.version },
            { QStringLiteral("displayVersion"), item.displayVersion },
            { QStringLiteral("enclosure"),
                QJsonObject { { QStringLiteral("url"), item.enclosure.url.toString() },
                    { QStringLiteral("length"), double(item.enclosure.length) },
                    { QStringLiteral("sha256"), QString::fromLatin1(item.enclosure.sha256.toHex()) },
                    { QStringLiteral("signature"),
                        QString::fromLatin1(item.enclosure.signature.toBase64()) } } } };
        if (item.date)
            object.insert(QStringLiteral("pubDate"), item.date->toString(Qt::ISODateWithMs));
        // Leaves out empty members, which parse() reads back as empty.
        const auto add = [&object](const char* key, const QString& value) {
            if (!value.isEmpty())
                object.insert(QLatin1String(key), value);
        };
        add("minimumSystemVersion", item.minimumSystemVersion);
        add("maximumSystemVersion", item.maximumSystemVersion);
        add("releaseNotesURL", item.releaseNotesURL.toString());
        add("fullReleaseNotesURL", item.fullReleaseNotesURL.toString());
        add("description", item.description);
        list.append(object);
    }
    return QJsonDocument(QJsonObject { { QStringLiteral("items"), list } }).toJson(QJsonDocument::Compact);
}

} // namespace Lumivane::UpdateFeed
