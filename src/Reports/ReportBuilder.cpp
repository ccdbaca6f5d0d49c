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

// Where the text's `count`-th user-perceived character ends.
qsizetype afterCharacters(const QString& text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype position = 0;
    for (qsizetype i = 0; i < count && position >= 0 && position < text.size(); ++i)
        position = finder.toNextBoundary();
    return position < 0 ? text.size() : position;
}

} // namespace

QString makerName()
{
    return QStringLiteral("Orrewick");
}

qsizetype characterCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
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
        const qsizetype c = characters ? *characters : characterCount(kept);
        const qsizetype b = bytes.size();
        const qsizetype n = std::min(c, std::max(b - cutTarget, c / 10));
        const QString marker
            = QStringLiteral("[\u2026 %1 earlier characters trimmed to fit \u2026]\n").arg(n);
        const qsizetype left = marker.size() + (c - n);
        if (left > shortestRemainder) {
            kept = marker + kept.mid(afterCharacters(kept, n));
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
