#include "InlineMarkdown.h"

#include <QUrl>
#include <algorithm>
#include <optional>
#include <vector>

namespace Lumivane::InlineMarkdown {

namespace {

// One character of text: escaped, a line break as <br>, a space after a space kept as a hard space.
void appendText(QString& out, QChar c, bool afterSpace)
{
    switch (c.unicode()) {
    case u'&':
        out += QStringLiteral("&amp;");
        break;
    case u'<':
        out += QStringLiteral("&lt;");
        break;
    case u'>':
        out += QStringLiteral("&gt;");
        break;
    case u'"':
        out += QStringLiteral("&quot;");
        break;
    case u'\n':
        out += QStringLiteral("<br>");
        break;
    case u' ':
        out += afterSpace ? QStringLiteral("&nbsp;") : QStringLiteral(" ");
        break;
    default:
        out += c;
    }
}

void appendPlain(QString& out, QStringView text)
{
    QChar previous;
    for (const QChar c : text) {
        appendText(out, c, previous == u' ' || previous == u'\n');
        previous = c;
    }
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber();
}

// Read as the view hands it on when the link is clicked.
bool admits(Links links, QStringView address)
{
    if (links == Links::any)
        return true;
    const QUrl url(address.toString());
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

// The first `c` at or after `from`, for callers whose `from` never goes back: no character is looked at
// twice, so a text of many openers and no closer stays linear.
class NextOf
{
public:
    NextOf(QStringView text, QChar c)
        : m_text(text)
        , m_char(c)
    { }

    qsizetype from(qsizetype from)
    {
        if (m_at == unknown || (m_at >= 0 && m_at < from))
            m_at = m_text.indexOf(m_char, from);
        return m_at;
    }

private:
    static constexpr qsizetype unknown = -2;
    QStringView m_text;
    QChar m_char;
    qsizetype m_at = unknown;
};

// The styled text, or nothing when the markers do not pair up.
std::optional<QString> convert(QStringView text, Links links)
{
    enum class Marker
    {
        strongStars,
        strongUnderscores,
        emphasisStar,
        emphasisUnderscore,
    };
    std::vector<Marker> open;
    QString out;
    QChar previous;
    const qsizetype size = text.size();
    NextOf closeText(text, u']');
    NextOf closeAddress(text, u')');
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        const QChar next = i + 1 < size ? text[i + 1] : QChar();
        if (c == u'\\' && i + 1 < size && (next.isPunct() || next.isSymbol())) {
            appendText(out, next, false);
            previous = next;
            ++i;
            continue;
        }
        if (c == u'`') {
            const qsizetype close = text.indexOf(u'`', i + 1);
            if (close < 0)
                return std::nullopt;
            appendPlain(out, text.mid(i + 1, close - i - 1));
            previous = u'`';
            i = close;
            continue;
        }
        if (c == u'[') {
            const qsizetype textEnd = closeText.from(i + 1);
            const qsizetype addressEnd = textEnd > 0 && textEnd + 1 < size && text[textEnd + 1] == u'('
                ? closeAddress.from(textEnd + 2)
                : -1;
            const QStringView address
                = addressEnd > 0 ? text.mid(textEnd + 2, addressEnd - textEnd - 2) : QStringView();
            if (addressEnd > 0 && !address.isEmpty() && !address.contains(u' ') && !address.contains(u'\n')) {
                const bool link = admits(links, address);
                if (link) {
                    out += QStringLiteral("<a href=\"");
                    appendPlain(out, address);
                    out += QStringLiteral("\">");
                }
                appendPlain(out, text.mid(i + 1, textEnd - i - 1));
                if (link)
                    out += QStringLiteral("</a>");
                previous = u')';
                i = addressEnd;
                continue;
            }
            // Not a link: the bracket is text.
        }
        if (c == u'*' || c == u'_') {
            const Marker single = c == u'*' ? Marker::emphasisStar : Marker::emphasisUnderscore;
            // In "***" closing "*x" inside "**...", the single marker closes first.
            const bool doubled = next == c && (open.empty() || open.back() != single);
            // An underscore inside a word is text (snake_case, file_names).
            const QChar after = i + (doubled ? 2 : 1) < size ? text[i + (doubled ? 2 : 1)] : QChar();
            const bool intraword = c == u'_' && isWordCharacter(previous) && isWordCharacter(after);
            if (!intraword) {
                const Marker marker = c == u'*'
                    ? (doubled ? Marker::strongStars : Marker::emphasisStar)
                    : (doubled ? Marker::strongUnderscores : Marker::emphasisUnderscore);
                const bool strong = doubled;
                if (!open.empty() && open.back() == marker) {
                    open.pop_back();
                    out += strong ? QStringLiteral("</b>") : QStringLiteral("</i>");
                } else if (std::find(open.begin(), open.end(), marker) != open.end()) {
                    // Closes across another open marker: not nested.
                    return std::nullopt;
                } else {
                    open.push_back(marker);
                    out += strong ? QStringLiteral("<b>") : QStringLiteral("<i>");
                }
                previous = c;
                i += doubled ? 1 : 0;
                continue;
            }
        }
        appendText(out, c, previous == u' ' || previous == u'\n');
        previous = c;
    }
    if (!open.empty())
        return std::nullopt;
    return out;
}

} // namespace

QString plain(const QString& text)
{
    QString out;
    appendPlain(out, text);
    return out;
}

QString toStyledText(const QString& markdown, Links links)
{
    return convert(markdown, links).value_or(plain(markdown));
}

} // namespace Lumivane::InlineMarkdown
