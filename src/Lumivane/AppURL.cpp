/*
 * Turns the text of a "lumivane:" URL into the window, pane or page to open. QUrl checks the
 * scheme and yields the path, while the host is cut from the raw text to keep its case. The first
 * path segment is normalised, swapped for its alias if the host's table has one, and then looked
 * up as a pane or page.
 */
#include "AppURL.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <map>

namespace Lumivane {

namespace {

const std::map<QString, QString>& settingsAliases()
{
    static const std::map<QString, QString> aliases {
        { QStringLiteral("display-log"), QStringLiteral("log") },
        { QStringLiteral("activity"), QStringLiteral("log") },
        { QStringLiteral("diagnostics"), QStringLiteral("log") },
        { QStringLiteral("updates"), QStringLiteral("about") },
        { QStringLiteral("dock"), QStringLiteral("general") },
        { QStringLiteral("keyboard"), QStringLiteral("keys") },
    };
    return aliases;
}

const std::map<QString, QString>& welcomeAliases()
{
    // Paths arrive here lower-cased, so a URL's "tryIt" comes as "tryit" and needs an entry to get
    // its capital back.
    static const std::map<QString, QString> aliases {
        { QStringLiteral("permissions"), QStringLiteral("permission") },
        { QStringLiteral("try-it"), QStringLiteral("tryIt") },
        { QStringLiteral("tryit"), QStringLiteral("tryIt") },
        { QStringLiteral("all-set"), QStringLiteral("done") },
    };
    return aliases;
}

QString aliased(const std::map<QString, QString>& aliases, const QString& path)
{
    // One lookup, not repeated on its result; a path without an alias passes through unchanged.
    const auto found = aliases.find(path);
    return found == aliases.end() ? path : found->second;
}

// The host as the URL writes it; QUrl lower-cases it.
QString writtenHost(const QString& url)
{
    const qsizetype colon = url.indexOf(QLatin1Char(':'));
    if (colon < 0 || url.mid(colon + 1, 2) != QLatin1String("//"))
        return {};
    QString authority = url.mid(colon + 3);
    const qsizetype end = authority.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
    if (end >= 0)
        authority.truncate(end);
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0)
        authority.remove(0, at + 1);
    const qsizetype port = authority.lastIndexOf(QLatin1Char(':'));
    // A bracketed IPv6 host without a port ends in "]", and its last colon belongs to the address.
    if (port >= 0 && !authority.endsWith(QLatin1Char(']')))
        authority.truncate(port);
    return QUrl::fromPercentEncoding(authority.toUtf8());
}

// The second of the path's components, counting the leading "/" as the first.
QString firstSegment(const QUrl& url)
{
    // "/keys/x" becomes "/", "keys", "x" and yields "keys"; "/" alone has one component and yields
    // nothing.
    const QString path = url.path(QUrl::FullyDecoded);
    QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (path.startsWith(QLatin1Char('/')))
        components.prepend(QStringLiteral("/"));
    return components.size() > 1 ? components.at(1) : QString();
}

} // namespace

std::optional<AppURL> AppURL::parse(const QString& text)
{
    const QUrl url(text);
    if (!url.isValid() || url.scheme().compare(QLatin1String("lumivane"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    AppURL parsed;
    parsed.host = writtenHost(text);
    parsed.path = firstSegment(url).toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString host = parsed.host.toLower();
    if (host == QLatin1String("settings")) {
        // An unknown or empty pane falls back to general, whereas an unknown page below stays
        // unset. parsed.path keeps the name from before the alias.
        parsed.pane = settingsPane(aliased(settingsAliases(), parsed.path)).value_or(SettingsPane::general);
    } else if (host == QLatin1String("welcome")) {
        parsed.opens = Opens::welcome;
        parsed.page = welcomePage(aliased(welcomeAliases(), parsed.path));
    }
    return parsed;
}

} // namespace Lumivane
