#include "ReportBuilder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace Lumivane {

namespace ReportBuilder {

namespace {

QByteArray serialise(const QString& text, const QString& appName, const QString& installID,
    const QString& diagnostics, const ReportFacts& facts)
{
    // QJsonObject keeps its keys sorted.
    const QJsonObject payload {
        { QStringLiteral("appName"), appName },
        { QStringLiteral("bundleId"), facts.bundleID },
        { QStringLiteral("version"), facts.version },
        { QStringLiteral("build"), facts.build },
        // Peers read the system under this key whatever the system is.
        { QStringLiteral("macOS"), facts.system },
        { QStringLiteral("machine"), facts.machine },
        { QStringLiteral("installId"), installID },
        { QStringLiteral("text"), text },
        { QStringLiteral("diagnostics"), diagnostics },
    };
    return QJsonDocument(payload).toJson(QJsonDocument::Compact);
}

// The user-perceived characters of a text: how many there are, and where the first n of them end.
// Below U+0300 every code unit is a character of its own, but for a carriage return before a line feed;
// a text made only of those (logs mostly are) is counted directly. Any other text goes through the
// boundary finder, which works out the boundaries once, when it is made.
class Characters
{
public:
    explicit Characters(const QString& text)
        : m_text(text)
    {
        const ushort* const units = text.utf16();
        const bool simple = std::all_of(units, units + text.size(), [](ushort c) { return c < 0x300; });
        if (!simple)
            m_finder.emplace(QTextBoundaryFinder::Grapheme, text);
    }

    qsizetype count()
    {
        qsizetype count = 0;
        if (!m_finder) {
            const ushort* const units = m_text.utf16();
            count = m_text.size();
            for (qsizetype i = 1; i < m_text.size(); ++i) {
                if (units[i] == u'\n' && units[i - 1] == u'\r')
                    --count;
            }
            return count;
        }
        m_finder->toStart();
        while (m_finder->toNextBoundary() > 0)
            ++count;
        return count;
    }

    qsizetype endOfFirst(qsizetype n)
    {
        const qsizetype size = m_text.size();
        qsizetype position = 0;
        if (!m_finder) {
            const ushort* const units = m_text.utf16();
            for (qsizetype i = 0; i < n && position < size; ++i) {
                const bool pair
                    = units[position] == u'\r' && position + 1 < size && units[position + 1] == u'\n';
                position += pair ? 2 : 1;
            }
            return position;
        }
        m_finder->toStart();
        for (qsizetype i = 0; i < n && position >= 0 && position < size; ++i)
            position = m_finder->toNextBoundary();
        return position < 0 ? size : position;
    }

private:
    const QString m_text;
    std::optional<QTextBoundaryFinder> m_finder;
};

} // namespace

QString makerName()
{
    return QStringLiteral("Orrewick");
}

qsizetype characterCount(const QString& text)
{
    return Characters(text).count();
}

QByteArray body(const QString& text, const QString& appName, const QString& installID,
    const QString& diagnostics, const ReportFacts& facts)
{
    const QString trimmedText = text.trimmed();
    QString kept = diagnostics;
    // Counted once; later passes know the count from what they kept.
    std::optional<qsizetype> characters;
    while (true) {
        QByteArray bytes = serialise(trimmedText, appName, installID, kept, facts);
        if (bytes.size() <= sizeLimit || kept.isEmpty())
            return bytes;
        Characters found(kept);
        const qsizetype c = characters ? *characters : found.count();
        const qsizetype b = bytes.size();
        const qsizetype n = std::min(c, std::max(b - cutTarget, c / 10));
        const QString marker
            = QStringLiteral("[\u2026 %1 earlier characters trimmed to fit \u2026]\n").arg(n);
        const qsizetype left = marker.size() + (c - n);
        if (left > shortestRemainder) {
            kept = marker + kept.mid(found.endOfFirst(n));
            characters = left;
        } else {
            kept.clear();
        }
    }
}

QString reportText(const QString& text, const QString& appName, const QString& installID,
    const QString& diagnostics, const ReportFacts& facts)
{
    // Every value starts in the eleventh column.
    return appName + QStringLiteral(" problem report\n") + QStringLiteral("Version   ") + facts.version
        + QStringLiteral(" (") + facts.build + QStringLiteral(")\n") + QStringLiteral("System    ")
        + facts.system + QLatin1Char('\n') + QStringLiteral("Machine   ") + facts.machine + QLatin1Char('\n')
        + QStringLiteral("Install   ") + installID + QStringLiteral("\n\nWhat happened:\n") + text.trimmed()
        + QStringLiteral("\n\n===== diagnostics =====\n") + diagnostics;
}

std::optional<QString> member(const QByteArray& reply, const QString& key)
{
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue value = document.object().value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace ReportBuilder

} // namespace Lumivane
