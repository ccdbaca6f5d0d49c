/*
 * Computes preset drafts and their cards from the model and the stored presets, keeping no state
 * between calls. shownLevels() decides which displays get a card, and displayKeys() takes that
 * result and puts the cards in order. The name check and the final clean-up trim the name alike,
 * so the name that was checked is the one stored.
 */
#include "PresetDraft.h"

#include "AppModel/AppModel.h"

#include <QUuid>
#include <algorithm>

namespace Lumivane::PresetDraft {

namespace {

// Null when no connected row has the key. The pointer leads into the model's rows, so it must not
// be kept across a change of them.
const DisplayRow* connectedRow(const AppModel& model, const QString& key)
{
    const auto& rows = model.rows();
    const auto found
        = std::find_if(rows.begin(), rows.end(), [&](const DisplayRow& r) { return r.id() == key; });
    return found == rows.end() ? nullptr : &*found;
}

// Plain string order of the composed forms, by code point, whatever the user's language.
QList<uint> codePoints(const QString& text)
{
    // Composing first makes "e" plus a combining acute equal to the single "é". Code points also
    // keep characters beyond U+FFFF after all others, which UTF-16 units would not.
    return text.normalized(QString::NormalizationForm_C).toUcs4();
}

} // namespace

Preset newPreset(const AppModel& model, const QDateTime& now)
{
    return newPreset(model.currentLevels().values, model.presets(), QUuid::createUuid(), now);
}

Preset newPreset(
    std::map<QString, PresetValues> currentValues, const std::vector<Preset>& stored, QUuid id, QDateTime now)
{
    // The map was passed by value, so only the draft's copy loses its volumes.
    for (auto& [key, values] : currentValues)
        values.volume.reset();
    const QStringList& symbols = Preset::symbols();
    const auto unused = std::find_if(symbols.begin(), symbols.end(), [&](const QString& symbol) {
        return std::none_of(
            stored.begin(), stored.end(), [&](const Preset& p) { return p.symbol == symbol; });
    });
    // The fallback needs at least one symbol in the list; last() must not be called on an empty
    // one.
    const QString symbol = unused != symbols.end() ? *unused : symbols.last();
    return Preset { id, QString(), symbol, std::move(currentValues), std::nullopt, std::nullopt,
        std::move(now) };
}

bool nameTaken(const std::vector<Preset>& presets, const Preset& draft)
{
    const QString name = draft.name.trimmed();
    // Skipping the draft's own id lets a stored preset keep its name when edited. "movie" clashes
    // with another preset's "Movie".
    return std::any_of(presets.begin(), presets.end(),
        [&](const Preset& p) { return p.id != draft.id && p.name.compare(name, Qt::CaseInsensitive) == 0; });
}

std::optional<QString> problem(const std::vector<Preset>& presets, const Preset& draft)
{
    const QString name = draft.name.trimmed();
    if (name.isEmpty())
        return QStringLiteral("Give it a name to save it.");
    if (nameTaken(presets, draft))
        return QStringLiteral("Another preset is already called ") + name + QLatin1Char('.');
    if (draft.isEmpty())
        return QStringLiteral("Tick at least one level for it to set.");
    return std::nullopt;
}

Preset cleaned(Preset draft)
{
    draft.name = draft.name.trimmed();
    std::erase_if(draft.values, [](const auto& entry) { return entry.second.isEmpty(); });
    return draft;
}

// Connected displays and those the draft names are all considered. A key found in both is worked
// out twice with the same result, as the map holds one entry per key.
ShownLevels shownLevels(const AppModel& model, const Preset& draft)
{
    QStringList keys;
    for (const DisplayRow& row : model.rows())
        keys.append(row.id());
    for (const auto& [key, values] : draft.values)
        keys.append(key);

    ShownLevels shown;
    for (const QString& key : keys) {
        const DisplayRow* row = connectedRow(model, key);
        const auto found = draft.values.find(key);
        const PresetValues entry = found == draft.values.end() ? PresetValues {} : found->second;
        const bool controllable = row && row->isControllable();
        std::set<PresetLevel> levels;
        // Brightness is offered for any connected display; contrast and volume need a controllable
        // display that reports them, or a value already in the draft.
        if (row || entry.brightness)
            levels.insert(PresetLevel::brightness);
        if (entry.contrast || (controllable && row->contrast))
            levels.insert(PresetLevel::contrast);
        if (entry.volume || (controllable && row->volume))
            levels.insert(PresetLevel::volume);
        // A display that is away always keeps its card, even with no level rows, as when the draft
        // sets only its input. A connected one that cannot be controlled needs a draft value or
        // software dimming.
        if (!row || controllable || !entry.isEmpty() || model.settings().settings(key).allowSoftwareDimming)
            shown[key] = levels;
    }
    return shown;
}

QStringList displayKeys(
    const AppModel& model, const Preset& draft, const ShownLevels& shown, const QStringList& addedKeys)
{
    QStringList keys;
    for (const DisplayRow& row : model.rows()) {
        if (shown.contains(row.id()) && !keys.contains(row.id()))
            keys.append(row.id());
    }
    QStringList away;
    for (const auto& [key, values] : draft.values) {
        if (!keys.contains(key) && shown.contains(key))
            away.append(key);
    }
    // Displays with equal names keep the key order of the draft's map, so the cards do not swap
    // places between calls.
    std::stable_sort(away.begin(), away.end(), [&](const QString& a, const QString& b) {
        return codePoints(model.displayName(a)) < codePoints(model.displayName(b));
    });
    keys.append(away);
    // Added keys are not checked against the shown levels; they only must not repeat a card
    // already listed.
    for (const QString& key : addedKeys) {
        if (!keys.contains(key))
            keys.append(key);
    }
    return keys;
}

QString cardNote(const AppModel& model, const QString& key)
{
    const DisplayRow* row = connectedRow(model, key);
    if (!row)
        return QStringLiteral(
            "Not connected now. The preset sets it whenever it is plugged in, and skips it when it isn't.");
    // The order of tests matters: software dimming is mentioned only for a connected display that
    // cannot be controlled.
    if (row->isControllable())
        return {};
    if (model.settings().settings(key).allowSoftwareDimming)
        return QStringLiteral("Dimmed in software, so only brightness.");
    return QStringLiteral("Not answering its controls right now, so this sets nothing until it does.");
}

std::optional<double> member(const PresetValues& values, PresetLevel level)
{
    switch (level) {
    case PresetLevel::brightness:
        return values.brightness;
    case PresetLevel::contrast:
        return values.contrast;
    case PresetLevel::volume:
        return values.volume;
    }
    return std::nullopt;
}

// Passing none clears the level, so the preset no longer sets it; the other levels of the entry
// are untouched.
void setMember(PresetValues& values, PresetLevel level, std::optional<double> value)
{
    switch (level) {
    case PresetLevel::brightness:
        values.brightness = value;
        break;
    case PresetLevel::contrast:
        values.contrast = value;
        break;
    case PresetLevel::volume:
        values.volume = value;
        break;
    }
}

// The inverse of toString() for the known levels; any other text gives none, which callers treat
// as nothing to do.
std::optional<PresetLevel> levelNamed(const QString& name)
{
    for (const PresetLevel level : allPresetLevels) {
        if (toString(level) == name)
            return level;
    }
    return std::nullopt;
}

} // namespace Lumivane::PresetDraft
