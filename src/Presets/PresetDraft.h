#pragma once

#include "LumivaneCore/Preset.h"
#include "LumivaneCore/PresetLevel.h"

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace Lumivane {

class AppModel;

// What the preset editor decides about its draft, apart from any view: the draft a new preset starts
// from, why it may not be saved yet, what Save stores, and which displays get a card with which levels.
namespace PresetDraft {

// Which level rows each display's card shows, by display key; a key without an entry gets no card.
using ShownLevels = std::map<QString, std::set<PresetLevel>>;

// A new preset: the levels that can be set again on each display with the speaker volumes left out,
// the first symbol no stored preset uses (the last one when all are used), a new id, no name.
Preset newPreset(const AppModel& model, const QDateTime& now);
// The same from the current levels and the stored presets, with the id given.
Preset newPreset(std::map<QString, PresetValues> currentValues, const std::vector<Preset>& stored, QUuid id,
    QDateTime now);

// Another preset already has the draft's trimmed name, compared without case; stored names untrimmed.
bool nameTaken(const std::vector<Preset>& presets, const Preset& draft);
// The first reason the draft cannot be saved, else none.
std::optional<QString> problem(const std::vector<Preset>& presets, const Preset& draft);
// What Save stores: the name trimmed, display entries that set nothing dropped.
Preset cleaned(Preset draft);

ShownLevels shownLevels(const AppModel& model, const Preset& draft);
// The cards in order: connected displays, then displays only the draft names by name, then added ones.
QStringList displayKeys(
    const AppModel& model, const Preset& draft, const ShownLevels& shown, const QStringList& addedKeys);
// The line under a card's title; empty for a connected display that answers its controls.
QString cardNote(const AppModel& model, const QString& key);

// The optional member of an entry for one level.
std::optional<double> member(const PresetValues& values, PresetLevel level);
void setMember(PresetValues& values, PresetLevel level, std::optional<double> value);
std::optional<PresetLevel> levelNamed(const QString& name);

} // namespace PresetDraft

} // namespace Lumivane
