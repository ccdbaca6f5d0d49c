#pragma once

#include <QString>

namespace Lumivane {

// Inline Markdown as Qt Quick's styled text: **strong** and __strong__ in bold, *emphasis* and _emphasis_
// in italics, `code` as it stands, [links](address) as links; line breaks, runs of spaces and bullets
// ("•") stay as written. Every character of the input is escaped first, so a display name holding "<"
// shows as "<". Markdown whose markers do not pair up shows as the plain text it was given.
namespace InlineMarkdown {

QString toStyledText(const QString& markdown);
// The text as styled text with nothing styled: escaped, its line breaks and spaces kept.
QString plain(const QString& text);

} // namespace InlineMarkdown

} // namespace Lumivane
