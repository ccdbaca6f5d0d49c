#pragma once

#include <QString>

namespace Lumivane {

// Inline Markdown as Qt Quick's styled text: **strong** and __strong__ in bold, *emphasis* and _emphasis_
// in italics, `code` as it stands, [links](address) as links; line breaks, runs of spaces and bullets
// ("•") stay as written. Every character of the input is escaped first, so a display name holding "<"
// shows as "<". Markdown whose markers do not pair up shows as the plain text it was given.
namespace InlineMarkdown {

// Where a link may lead; a link anywhere else shows as its text alone.
enum class Links
{
    // The program's own texts, which also link into the program.
    any,
    // Text from outside: http and https pages only.
    web,
};

QString toStyledText(const QString& markdown, Links links = Links::any);
// The text as styled text with nothing styled: escaped, its line breaks and spaces kept.
QString plain(const QString& text);

} // namespace InlineMarkdown

} // namespace Lumivane
