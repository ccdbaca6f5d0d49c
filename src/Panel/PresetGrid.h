#pragma once

#include "LumivaneCore/Preset.h"
#include "LumivaneCore/PresetValues.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <algorithm>
#include <map>
#include <optional>

namespace Lumivane {

// The panel's grid of preset buttons: as few rows of at most four as possible, the buttons spread
// evenly over them, and which button is lit.
namespace PresetGrid {

inline constexpr int perRowMax = 4;
inline constexpr double buttonHeight = 46;
inline constexpr double spacing = 6;

// The elements cut, in order, into as few rows of at most perRowMax as possible, every row but the
// last as long as the first. perRowMax below 1 counts as 1.
template<typename T>
QList<QList<T>> balanced(const QList<T>& elements, int perRowMax)
{
    QList<QList<T>> rows;
    const qsizetype n = elements.size();
    if (n == 0)
        return rows;
    const qsizetype m = std::max(perRowMax, 1);
    const qsizetype rowCount = (n + m - 1) / m;
    const qsizetype perRow = (n + rowCount - 1) / rowCount;
    for (qsizetype start = 0; start < n; start += perRow)
        rows.append(elements.mid(start, perRow));
    return rows;
}

// The grid's fixed height for that many rows; 0 for none.
double height(qsizetype rowCount);
// Every button's width in a grid of the given width whose first row holds perRow buttons, so that a
// shorter last row keeps the width of the rows above.
double buttonWidth(double gridWidth, qsizetype perRow);

// A tapped preset stays lit, and no other, until the panel's next refresh forgets the tap; after that
// every preset whose levels are in force lights.
bool isLit(const QUuid& preset, const std::optional<QUuid>& applied, bool matchesLevelsNow);
// The same, matching the preset against the levels in force and the sound output's volume (absent
// without an output).
bool isLit(const Preset& preset, const std::optional<QUuid>& applied,
    const std::map<QString, PresetValues>& levelsNow, std::optional<double> systemVolume);

// A button's tool tip: what the preset sets, led by its full name when the button shows it cut short.
QString toolTip(const QString& name, const QString& help, bool nameCut);

QString editLinkTitle(bool hasPresets); // "Edit Presets…" or "New Preset…"
QString emptyHint(); // shown while there are no presets

} // namespace PresetGrid

} // namespace Lumivane
