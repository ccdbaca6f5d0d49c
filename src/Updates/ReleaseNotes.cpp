/*
 * Turns a release notes page into sections of one-line Markdown by scanning for tags, without
 * building a document tree. parse() finds the headings and list items, hands the inside of each to
 * markdown(), and gathers items under the latest heading. markdown() rewrites bold, drops the
 * other tags, then decodes entities and folds white space. Both scans move only forward, which the
 * NextOf helpers they share depend on.
 */
#include "ReleaseNotes.h"

#include <QRegularExpression>
#include <algorithm>
#include <utility>

namespace Lumivane::ReleaseNotes {

namespace {

// With Unicode properties on, the white space class also matches a no-break space, so one written
// directly in the page is folded like any other.
constexpr auto options
    = QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;

// Only the exact spellings listed are decoded; any other entity, or one in another letter case,
// stays as written.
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

// The first `needle` at or after `from`, without case, for callers whose `from` never goes back: no
// character is looked at twice, so a page of openers without closers is read in one pass.
class NextOf
{
public:
    NextOf(QStringView text, QString needle)
        : m_text(text)
        , m_needle(std::move(needle))
    { }

    // Searches again only when the last hit lies before `from`. With needles at 5 and 20, from(3)
    // searches and gives 5, from(4) gives 5 without a search, and from(6) searches on to 20. A -1
    // is kept for good, since a needle missing from an earlier place on cannot turn up later.
    qsizetype from(qsizetype from)
    {
        if (m_at == unknown || (m_at >= 0 && m_at < from))
            m_at = m_text.indexOf(m_needle, from, Qt::CaseInsensitive);
        return m_at;
    }

private:
    // Differs from the -1 of indexOf(), which here means searched for and not there.
    static constexpr qsizetype unknown = -2;
    // Only a view: the text must outlive this object.
    QStringView m_text;
    QString m_needle;
    qsizetype m_at = unknown;
};

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == u'_';
}

// Whether a tag's inside (between "<" and ">") opens or closes bold.
bool isBold(QStringView inside)
{
    // The word boundary keeps "br" and "body" from reading as "b". Whatever follows the name may
    // be attributes, even over several lines.
    static const QRegularExpression open(
        QRegularExpression::anchoredPattern(QStringLiteral("\\s*(b|strong)\\b.*")),
        options | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression close(
        QRegularExpression::anchoredPattern(QStringLiteral("\\s*/\\s*(b|strong)\\s*")), options);
    return open.match(inside).hasMatch() || close.match(inside).hasMatch();
}

} // namespace

QString markdown(const QString& fragment)
{
    static const QRegularExpression space(QStringLiteral("\\s+"), options);
    // One pass: a tag is "<", something without "<" or ">", then ">".
    QString text;
    text.reserve(fragment.size());
    NextOf tagEnd(fragment, QStringLiteral(">"));
    NextOf nextOpen(fragment, QStringLiteral("<"));
    for (qsizetype at = 0; at < fragment.size();) {
        if (fragment.at(at) != u'<') {
            text += fragment.at(at++);
            continue;
        }
        const qsizetype end = tagEnd.from(at + 1);
        const qsizetype open = nextOpen.from(at + 1);
        // Without a ">" ahead no tag can follow, so all the rest is text.
        if (end < 0) {
            text += QStringView(fragment).mid(at);
            break;
        }
        // A "<" followed at once by ">", or by another "<" before any ">", opens no tag and is
        // kept as text: in "1 < 2 <b>" only the second one starts a tag.
        if (end == at + 1 || (open >= 0 && open < end)) {
            text += fragment.at(at++);
            continue;
        }
        if (isBold(QStringView(fragment).mid(at + 1, end - at - 1)))
            text += QStringLiteral("**");
        at = end + 1;
    }
    // Entities are decoded after the tags are gone, so an escaped "&lt;b&gt;" stays visible text
    // and is not taken for bold. White space is folded last because "&nbsp;" decodes to a space.
    text = decodeEntities(text);
    text.replace(space, QStringLiteral(" "));
    return text.trimmed();
}

QList<Section> parse(const QString& html)
{
    // Skips what comes before the body. A fragment without one gives -1, and the whole text is
    // then read.
    const qsizetype body = html.indexOf(QStringLiteral("<body"), 0, Qt::CaseInsensitive);
    const QStringView kept = QStringView(html).mid(std::max<qsizetype>(body, 0));

    QList<Section> sections;
    Section current;
    // Stores the section being filled and leaves an empty one in its place; a section with neither
    // heading nor items is dropped.
    const auto close = [&] {
        if (!current.heading.isEmpty() || !current.items.isEmpty())
            sections.append(std::exchange(current, {}));
    };
    // An <h2 ...> or <li ...> runs to the first closing tag of its own name, nested lists and all.
    NextOf tagEnd(kept, QStringLiteral(">"));
    NextOf itemEnd(kept, QStringLiteral("</li>"));
    NextOf headingEnd(kept, QStringLiteral("</h2>"));
    for (qsizetype at = kept.indexOf(u'<'); at >= 0; at = kept.indexOf(u'<', at)) {
        const QStringView name = kept.mid(at + 1, 2);
        const bool item = name.compare(QLatin1String("li"), Qt::CaseInsensitive) == 0;
        const bool heading = name.compare(QLatin1String("h2"), Qt::CaseInsensitive) == 0;
        // The two letters must be the whole name, so that "link" is not taken for "li".
        if ((!item && !heading) || (at + 3 < kept.size() && isWordCharacter(kept.at(at + 3)))) {
            ++at;
            continue;
        }
        const qsizetype open = tagEnd.from(at + 3);
        if (open < 0)
            break;
        const qsizetype end = (item ? itemEnd : headingEnd).from(open + 1);
        // An element that is never closed is passed over by its opening only, so whole elements
        // after it are still found.
        if (end < 0) {
            ++at;
            continue;
        }
        const QString text = markdown(kept.mid(open + 1, end - open - 1).toString());
        // Both closing tags are five characters long. An inner item opened before that point has
        // become part of this text and is not read again as its own.
        at = end + 5;
        if (text.isEmpty())
            continue;
        if (item) {
            current.items.append(text);
        } else {
            // The previous section has to be stored before its heading is overwritten.
            close();
            current.heading = QString(text).remove(QStringLiteral("**"));
        }
    }
    // No further heading comes to store the last section.
    close();
    return sections;
}

} // namespace Lumivane::ReleaseNotes
