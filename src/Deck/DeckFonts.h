#pragma once

#include <QFont>

namespace Lumivane {

// The design system's type: the desktop's general font, or its fixed-pitch font where a design is
// monospaced, at sizes given in device-independent pixels (one per point of the design).
namespace DeckFonts {

QFont kicker();
QFont numeral();
QFont body();
QFont bodyMedium();
QFont caption();
QFont mono();
QFont monoSmall();

// A Settings pane's title: large, bold, condensed capitals.
QFont paneTitle();

// The desktop's font at a size and weight of a view's own.
QFont system(qreal size, QFont::Weight weight = QFont::Normal, bool monospaced = false);
// Upper-cased with extra space between letters, as titles and small labels are drawn.
QFont capitals(QFont font, qreal tracking);

} // namespace DeckFonts

} // namespace Lumivane
