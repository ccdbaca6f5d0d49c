#include "ReleaseNotes.h"

#include <QRegularExpression>
#include <utility>

namespace Lumivane::ReleaseNotes {

namespace {

constexpr auto options
    = QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;

QString decodeEntities(const QString& text)
{
    static const QList<std::pair<QString, QString>> entities {
        { QStringLiteral("&amp;"), QStringLiteral("&") },
        { QStringLiteral("&lt;"), QStringLiteral("<") },
        { QStringLiteral("&gt;"), QStringLiteral(">") },
        { QStringLiteral("&quot;"), QStringLiteral("\"") },
        { QStringLiteral("&#39;"), QStringLiteral("'") },
        { QStringLiteral("&rsquo;"), QStringLiteral("\u2019") },
        { QStringLiteral("&lsquo;"), QStringLiteral("\u2018") },
        { QStringLiteral("&ldquo;"), QStringLiteral("\u201C") },
        { QStringLiteral("&rdquo;"), QStringLiteral("\u201D") },
        { QStringLiteral("&hellip;"), QStringLiteral("\u2026") },
        { QStringLiteral("&nbsp;"), QStringLiteral(" ") },
    };
    // One left-to-right pass: what a decoded entity gives is never read again, so "&amp;lt;" stays "&lt;".
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        bool decoded = false;
        if (text.at(at) == QLatin1Char('&')) {
            for (const auto& [entity, replacement] : entities) {
                if (QStringView(text).mid(at).startsWith(entity)) {
                    out += replacement;
                    at += entity.size();
                    decoded = true;
                    break;
                }
            }
        }
        if (!decoded)
            out += text.at(at++);
    }
    return out;
}

} // namespace

QString markdown(const QString& fragment)
{
    static const QRegularExpression openBold(QStringLiteral("<\\s*(b|strong)\\b[^>]*>"), options);
    static const QRegularExpression closeBold(QStringLiteral("<\\s*/\\s*(b|strong)\\s*>"), options);
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"), options);
    static const QRegularExpression space(QStringLiteral("\\s+"), options);
    QString text = fragment;
    text.replace(openBold, QStringLiteral("**"));
    text.replace(closeBold, QStringLiteral("**"));
    text.remove(tag);
    text = decodeEntities(text);
    text.replace(space, QStringLiteral(" "));
    return text.trimmed();
}

QList<Section> parse(const QString& html)
{
    static const QRegularExpression element(QStringLiteral("<(h2|li)\\b[^>]*>(.*?)</\\1>"),
        options | QRegularExpression::DotMatchesEverythingOption);
    const qsizetype body = html.indexOf(QStringLiteral("<body"), 0, Qt::CaseInsensitive);
    const QString kept = body >= 0 ? html.mid(body) : html;

    QList<Section> sections;
    Section current;
    const auto close = [&] {
        if (!current.heading.isEmpty() || !current.items.isEmpty())
            sections.append(std::exchange(current, {}));
    };
    for (auto it = element.globalMatch(kept); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString text = markdown(match.captured(2));
        if (text.isEmpty())
            continue;
        if (match.captured(1).toLower() == QLatin1String("li")) {
            current.items.append(text);
        } else {
            close();
            current.heading = QString(text).remove(QStringLiteral("**"));
        }
    }
    close();
    return sections;
}

} // namespace Lumivane::ReleaseNotes
