/*
 * Works out the preset grid's sizes, texts and lit state as pure functions that keep no state of
 * their own. A remembered tap takes precedence over level matching in both isLit overloads.
 */
#include "PresetGrid.h"

namespace Lumivane::PresetGrid {

double height(qsizetype rowCount)
{
    if (rowCount <= 0)
        return 0;
    // Spacing counts only between rows: three rows give 3 * 46 + 2 * 6 = 150.
    return double(rowCount) * buttonHeight + double(rowCount - 1) * spacing;
}

double buttonWidth(double gridWidth, qsizetype perRow)
{
    // At least one column, so a perRow of 0 cannot divide by zero below.
    const qsizetype columns = std::max<qsizetype>(perRow, 1);
    // For a width of 298 and four columns, (298 - 18) / 4 = 70.
    return (gridWidth - double(columns - 1) * spacing) / double(columns);
}

bool isLit(const QUuid& preset, const std::optional<QUuid>& applied, bool matchesLevelsNow)
{
    if (applied)
        return *applied == preset;
    return matchesLevelsNow;
}

bool isLit(const Preset& preset, const std::optional<QUuid>& applied,
    const std::map<QString, PresetValues>& levelsNow, std::optional<double> systemVolume)
{
    // A tap decides alone, so the match is not even looked at.
    if (applied)
        return *applied == preset.id;
    return preset.matches(levelsNow, systemVolume);
}

QString toolTip(const QString& name, const QString& help, bool nameCut)
{
    if (!nameCut || name.isEmpty())
        return help;
    return help.isEmpty() ? name : name + QLatin1Char('\n') + help;
}

QString editLinkTitle(bool hasPresets)
{
    return hasPresets ? QStringLiteral("Edit Presets\u2026") : QStringLiteral("New Preset\u2026");
}

QString emptyHint()
{
    return QStringLiteral("None yet. A preset sets your displays and sound in one click.");
}

} // namespace Lumivane::PresetGrid
