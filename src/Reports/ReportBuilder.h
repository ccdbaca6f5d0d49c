#pragma once

#include "ReportFacts.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace Lumivane {

// The formats of a report: the request body with its size limit, the plain-text report, and the
// reading of the endpoint's reply.
namespace ReportBuilder {

// The body never grows past this while the diagnostics can still give way.
inline constexpr qsizetype sizeLimit = 256000;
// The margin below the limit that a cut aims at, so that the marker it adds still fits.
inline constexpr qsizetype cutTarget = 254976;
// Diagnostics this short after a cut say nothing useful and go whole.
inline constexpr qsizetype shortestRemainder = 64;

// The maker named in the texts that explain a report that did not go.
QString makerName();

// The request body: one compact JSON object of nine strings with sorted keys, its diagnostics cut
// from the front, whole user-perceived characters at a time, until it fits.
QByteArray body(const QString& text, const QString& appName, const QString& installID,
    const QString& diagnostics, const ReportFacts& facts);

// The plain-text report for the clipboard and the saved file.
QString reportText(const QString& text, const QString& appName, const QString& installID,
    const QString& diagnostics, const ReportFacts& facts);

// A string member of the reply's top-level JSON object; none for anything else.
std::optional<QString> member(const QByteArray& reply, const QString& key);
inline std::optional<QString> reportID(const QByteArray& reply)
{
    return member(reply, QStringLiteral("id"));
}

// The number of user-perceived characters (extended grapheme clusters) in a text.
qsizetype characterCount(const QString& text);

} // namespace ReportBuilder

} // namespace Lumivane
