#pragma once

#include <QList>
#include <QString>

namespace Lumivane {

// Release notes pages reduced to what the update window shows: titled lists of one-line Markdown items,
// bold kept as "**". Only second-level headings and list items are read.
namespace ReleaseNotes {

// Notes longer than this are not read: a release says what is new in far less.
constexpr qsizetype maxBytes = 256 * 1024;

struct Section
{
    // Without "**"; empty for the items before the first heading.
    QString heading;
    QList<QString> items;

    friend bool operator==(const Section&, const Section&) = default;
};

// The page's sections in document order; none for a page without headings or items.
QList<Section> parse(const QString& html);
// An element's inner HTML as one trimmed line: bold as "**", other tags dropped, a few entities decoded
// once each (an escaped entity stays one), white space runs made one space.
QString markdown(const QString& fragment);

} // namespace ReleaseNotes

} // namespace Lumivane
