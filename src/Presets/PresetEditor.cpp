/*
 * Edits one preset draft while previewing its levels on the real displays. Opening takes a
 * snapshot of the current levels; every edit then goes through changed(), which announces it and
 * rebuilds the cards, and level edits are also sent to the model. The levels sent are remembered,
 * so cancelling or destroying the editor can put them back from the snapshot. Saving stores the
 * cleaned draft and leaves the previewed levels in place. A finished flag lets only the first of
 * save and cancel take effect.
 */
#include "PresetEditor.h"

#include "AppModel/AppModel.h"
#include "Deck/SavedToast.h"
#include "LumivaneCore/PlatformWords.h"
#include "Panel/LevelSliderDrag.h"
#include "Platform/Clock.h"
#include "Platform/StartTask.h"
#include "Settings/MenuChoice.h"
#include "Settings/VanesMenu.h"

#include <algorithm>

namespace Lumivane {

namespace {

// The menu value for leaving the input alone. It lies inside the 16-bit range of input codes, so
// chooseInput() must test for it before storing a code.
constexpr int leaveInput = 65535;

// An invalid, null or non-numeric value gives none. The range is not checked: 1.5 comes back as
// 1.5.
std::optional<double> fraction(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

// None becomes an invalid QVariant, which fraction() turns back into none.
QVariant variant(std::optional<double> value)
{
    return value ? QVariant(*value) : QVariant();
}

// Both pointers refer to string literals, so a copy of this struct can be kept without owning
// anything.
struct LevelLook
{
    const char* label;
    const char* symbol;
};

LevelLook look(PresetLevel level)
{
    switch (level) {
    case PresetLevel::brightness:
        return { "Brightness", "sun.max" };
    case PresetLevel::contrast:
        return { "Contrast", "circle.righthalf.filled" };
    case PresetLevel::volume:
        return { "Speakers", "hifispeaker" };
    }
    return { "", "" };
}

// Null for a display that is not connected. Look the row up again after the model may have changed
// rather than keeping the pointer.
const DisplayRow* connectedRow(const AppModel& model, const QString& key)
{
    const auto& rows = model.rows();
    const auto found
        = std::find_if(rows.begin(), rows.end(), [&](const DisplayRow& r) { return r.id() == key; });
    return found == rows.end() ? nullptr : &*found;
}

} // namespace

PresetEditor::PresetEditor(
    AppModel& model, SavedToast& saved, Clock& clock, std::optional<QUuid> preset, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_saved(saved)
    , m_clock(clock)
{
    const auto& presets = model.presets();
    // An id that no stored preset has is treated like no id at all: editing starts from a new
    // draft.
    const auto stored = preset
        ? std::find_if(presets.begin(), presets.end(), [&](const Preset& p) { return p.id == *preset; })
        : presets.end();
    m_isNew = stored == presets.end();
    m_draft = m_isNew ? PresetDraft::newPreset(model, clock.wallTime()) : *stored;
    // Worked out once at opening and extended only by addDisplay(), so unticking a level does not
    // make its row disappear during editing.
    m_shown = PresetDraft::shownLevels(model, m_draft);
    // A preset that already sets the system volume keeps this section even when there is no output
    // now.
    m_showsOutput = !model.outputs().isEmpty() || m_draft.systemVolume.has_value();

    connect(&model, &AppModel::rowsChanged, this, &PresetEditor::updateCards);
    connect(&model, &AppModel::settingsChanged, this, &PresetEditor::updateCards);
    connect(&model, &AppModel::inputStatesChanged, this, &PresetEditor::updateCards);
    connect(&model, &AppModel::systemOutputChanged, this, &PresetEditor::updateCards);
    // The draft itself is unchanged here, but problem() compares its name with the stored presets,
    // so its answer may be different.
    connect(&model, &AppModel::presetsChanged, this, &PresetEditor::draftChanged);
    // The snapshot comes before the first cards, because their current levels are read from it.
    open();
    updateCards();
}

// The model must still be alive at this point, since restore() writes the old levels back through
// it.
PresetEditor::~PresetEditor()
{
    // Going away unsaved (the window closed, another pane chosen, the process quitting) is a Cancel.
    if (!m_finished)
        restore();
}

void PresetEditor::setName(const QString& name)
{
    if (name == m_draft.name)
        return;
    m_draft.name = name;
    changed();
}

void PresetEditor::setSymbol(const QString& symbol)
{
    if (symbol == m_draft.symbol)
        return;
    m_draft.symbol = symbol;
    changed();
}

std::optional<QString> PresetEditor::problem() const
{
    return PresetDraft::problem(m_model.presets(), m_draft);
}

QVariantList PresetEditor::symbols() const
{
    QVariantList list;
    const auto& names = Preset::symbolNames();
    for (const QString& symbol : Preset::symbols()) {
        const auto name = names.find(symbol);
        // A symbol without a listed name is shown under its own identifier.
        list.append(QVariantMap { { QStringLiteral("symbol"), symbol },
            { QStringLiteral("name"), name == names.end() ? symbol : name->second } });
    }
    return list;
}

QVariant PresetEditor::outputValue() const
{
    return variant(m_draft.systemVolume);
}

// Prefers the volume from opening, so the reported value does not follow the preview. The live
// output counts only if there was none at opening.
QVariant PresetEditor::outputCurrent() const
{
    if (m_beforeSystemVolume)
        return *m_beforeSystemVolume;
    const auto& output = m_model.systemOutput();
    return output ? QVariant(output->volume) : QVariant();
}

QString PresetEditor::outputCaption()
{
    return QStringLiteral("Whatever ") + PlatformWords::thisComputer()
        + QStringLiteral(" is playing through when the preset runs, a monitor's speakers included.");
}

QStringList PresetEditor::displayKeys() const
{
    return PresetDraft::displayKeys(m_model, m_draft, m_shown, m_addedKeys);
}

QVariant PresetEditor::levelValue(const QString& key, const QString& level) const
{
    // An unknown level name, a display without an entry and a level that is not set all give an
    // invalid value.
    const std::optional<PresetLevel> named = PresetDraft::levelNamed(level);
    const auto entry = m_draft.values.find(key);
    if (!named || entry == m_draft.values.end())
        return {};
    return variant(PresetDraft::member(entry->second, *named));
}

void PresetEditor::setLevel(const QString& key, const QString& level, const QVariant& value)
{
    if (const std::optional<PresetLevel> named = PresetDraft::levelNamed(level))
        setLevel(key, *named, fraction(value));
}

// Changes the draft, then previews the result. With 0.7 in the snapshot, setting 0.4 moves the
// display to 0.4, and clearing the level moves it back to 0.7.
void PresetEditor::setLevel(const QString& key, PresetLevel level, std::optional<double> value)
{
    // The entry stays even when it sets nothing any more; Save drops it.
    PresetDraft::setMember(m_draft.values[key], level, value);
    changed();
    // A display that is away has nothing to preview, but the draft keeps the change.
    if (!connectedRow(m_model, key))
        return;
    std::optional<double> shown = value;
    if (!shown) {
        const auto snapshot = m_before.find(key);
        if (snapshot != m_before.end())
            shown = PresetDraft::member(snapshot->second, level);
    }
    // Cleared with no snapshot value to return to: the display stays as it is.
    if (!shown)
        return;
    // Recorded so that restore() knows which levels to put back; untouched ones are left alone.
    m_touched.insert(levelKey(key, level));
    m_model.drag(level, *shown, key, false, false);
}

void PresetEditor::tick(const QString& key, const QString& level, bool on)
{
    const std::optional<PresetLevel> named = PresetDraft::levelNamed(level);
    if (!named)
        return;
    // Ticking starts from the current level, so the display does not jump: one at 0.3 gets 0.3,
    // and one whose level is unknown gets 0.5.
    setLevel(key, *named, on ? std::optional<double>(current(key, *named).value_or(0.5)) : std::nullopt);
}

void PresetEditor::setOutputVolume(const QVariant& value)
{
    setSystemVolume(fraction(value));
}

void PresetEditor::setSystemVolume(std::optional<double> value)
{
    m_draft.systemVolume = value;
    changed();
    // Clearing the value goes back to the volume from opening, as setLevel() does for displays.
    // Without an output at opening there is nothing to go back to.
    const std::optional<double> set = value ? value : m_beforeSystemVolume;
    if (!set)
        return;
    m_touchedSystem = true;
    m_model.setSystemVolume(*set, false);
}

void PresetEditor::tickOutput(bool on)
{
    setSystemVolume(on ? std::optional<double>(fraction(outputCurrent()).value_or(0.5)) : std::nullopt);
}

// Switching off clears the member instead of storing false, which also hides the mute row, as
// updateCards() shows it only while a value is present. No entry is created for a display that has
// none.
void PresetEditor::setMute(const QString& key, bool on)
{
    const auto entry = m_draft.values.find(key);
    if (entry == m_draft.values.end())
        return;
    if (on)
        entry->second.muted = true;
    else
        entry->second.muted.reset();
    changed();
}

void PresetEditor::removeInput(const QString& key)
{
    const auto entry = m_draft.values.find(key);
    if (entry == m_draft.values.end())
        return;
    // Only the input is cleared; an entry left empty stays in the draft until cleaned() drops it.
    entry->second.inputSource.reset();
    changed();
}

void PresetEditor::chooseInput(const QString& key, int code)
{
    // Checked before the cast to 16 bits, which would otherwise wrap: 65553 would become 17.
    if (code < 0 || code > 0xFFFF)
        return;
    if (code == leaveInput) {
        removeInput(key);
        return;
    }
    // Creates the entry if the draft does not mention this display yet.
    m_draft.values[key].inputSource = std::uint16_t(code);
    changed();
}

// Creates the menu on first request and returns the same one afterwards. The QPointer turns null
// if the menu is deleted, in which case a new one is made.
VanesMenu* PresetEditor::inputMenu(const QString& key)
{
    QPointer<VanesMenu>& menu = m_inputMenus[key];
    if (!menu) {
        menu = new VanesMenu(m_clock, this);
        connect(menu, &VanesMenu::selectionWritten, this,
            [this, key](const QVariant& value) { chooseInput(key, value.toInt()); });
        // updateCards() fills only menus that already exist, so a new one would otherwise stay
        // without title and choices until the next rebuild.
        updateCards();
    }
    return menu;
}

void PresetEditor::addDisplay(const QString& key)
{
    const auto remembered = m_model.rememberedDisplays();
    const QStringList keys = displayKeys();
    // Accepts only a remembered display without a card; an unknown key or a second call for the
    // same one does nothing.
    const auto found = std::find_if(remembered.begin(), remembered.end(),
        [&](const auto& entry) { return entry.first == key && !keys.contains(key); });
    if (found == remembered.end())
        return;
    m_addedKeys.append(key);
    std::set<PresetLevel> levels { PresetLevel::brightness };
    if (found->second.contrast)
        levels.insert(PresetLevel::contrast);
    if (found->second.volume)
        levels.insert(PresetLevel::volume);
    // Only the card is added. The draft gets an entry once something is set on it, so a display
    // added and left alone is not saved.
    m_shown[key] = levels;
    updateCards();
}

LevelSliderDrag* PresetEditor::newSliderDrag()
{
    // Parented to the editor, which deletes it at the latest when it goes itself.
    return new LevelSliderDrag(this);
}

void PresetEditor::open()
{
    // A second snapshot would record previewed levels as the original ones, and cancelling would
    // then restore the wrong values.
    if (m_opened)
        return;
    m_opened = true;
    m_before = m_model.levelsNow();
    const auto& output = m_model.systemOutput();
    m_beforeSystemVolume = output ? std::optional<double>(output->volume) : std::nullopt;
}

// Puts back every touched level that the snapshot has a value for. Each touched item is text of
// the form key|level; one that does not split into exactly two parts, or names an unknown level,
// is skipped.
void PresetEditor::restore()
{
    for (const QString& touched : m_touched) {
        const QStringList parts = touched.split(QLatin1Char('|'));
        if (parts.size() != 2)
            continue;
        const auto snapshot = m_before.find(parts[0]);
        const std::optional<PresetLevel> level = PresetDraft::levelNamed(parts[1]);
        if (snapshot == m_before.end() || !level)
            continue;
        if (const std::optional<double> value = PresetDraft::member(snapshot->second, *level))
            m_model.drag(*level, *value, parts[0], false, false);
    }
    if (m_touchedSystem && m_beforeSystemVolume)
        m_model.setSystemVolume(*m_beforeSystemVolume, false);
}

void PresetEditor::save()
{
    // A draft with a problem is not stored, and the editor stays open.
    if (m_finished || problem())
        return;
    // Set before the calls below, so if they lead back to save(), cancel() or the destructor,
    // editing already counts as finished and the saved levels are not undone.
    m_finished = true;
    m_model.savePreset(PresetDraft::cleaned(m_draft));
    m_saved.show();
    Q_EMIT closed();
}

void PresetEditor::cancel()
{
    if (m_finished)
        return;
    m_finished = true;
    // The old levels are back before closed() is emitted, so listeners do not act on previewed
    // ones.
    restore();
    Q_EMIT closed();
}

void PresetEditor::changed()
{
    // Raised before the signal, so a listener sees the new number together with the new draft.
    ++m_revision;
    Q_EMIT draftChanged();
    updateCards();
}

// The snapshot comes first, so the value stays at the level from before editing while the preview
// moves the display. The live row is the fallback, for instance for a display plugged in after
// opening.
std::optional<double> PresetEditor::current(const QString& key, PresetLevel level) const
{
    const auto snapshot = m_before.find(key);
    if (snapshot != m_before.end()) {
        if (const std::optional<double> value = PresetDraft::member(snapshot->second, level))
            return value;
    }
    const DisplayRow* row = connectedRow(m_model, key);
    if (!row)
        return std::nullopt;
    switch (level) {
    case PresetLevel::brightness:
        return row->brightness;
    case PresetLevel::contrast:
        return row->contrast;
    case PresetLevel::volume:
        return row->volume;
    }
    return std::nullopt;
}

// Rebuilds all cards from the draft, the model and the snapshot, and brings existing input menus
// up to date on the way. It runs after each edit and on several model signals, so it must be cheap
// to repeat with nothing changed.
void PresetEditor::updateCards()
{
    QVariantList cards;
    const QStringList keys = displayKeys();
    for (const QString& key : keys) {
        const DisplayRow* row = connectedRow(m_model, key);
        const auto shown = m_shown.find(key);
        const std::set<PresetLevel> levels
            = shown == m_shown.end() ? std::set<PresetLevel> { PresetLevel::brightness } : shown->second;
        const auto found = m_draft.values.find(key);
        const PresetValues entry = found == m_draft.values.end() ? PresetValues {} : found->second;

        QVariantList rows;
        // Going through the fixed list of levels gives the rows the same order on each card.
        for (const PresetLevel level : allPresetLevels) {
            if (!levels.contains(level))
                continue;
            const LevelLook l = look(level);
            rows.append(QVariantMap { { QStringLiteral("level"), toString(level) },
                { QStringLiteral("label"), QString::fromLatin1(l.label) },
                { QStringLiteral("symbol"), QString::fromLatin1(l.symbol) },
                { QStringLiteral("tint"), toString(level) },
                { QStringLiteral("current"), variant(current(key, level)) } });
        }
        // The picker needs a connected display whose input the model can switch.
        const bool picker = row && m_model.canSwitchInput(*row);
        if (picker) {
            if (const auto menu = m_inputMenus.find(key); menu != m_inputMenus.end() && menu->second) {
                menu->second->setTitle(
                    QStringLiteral("Input the preset switches ") + row->name() + QStringLiteral(" to"));
                QList<MenuChoice> choices { { leaveInput, QStringLiteral("Leave it as it is"),
                    QStringLiteral("minus.circle") } };
                // Until the model has an input state for this display, the menu offers only
                // leaving the input as it is; inputStatesChanged brings another rebuild.
                if (const auto state = m_model.inputStates().find(key);
                    state != m_model.inputStates().end()) {
                    for (const InputSource& input : state->second.choices)
                        choices.append({ int(input.code), input.name, input.symbol() });
                }
                menu->second->setChoices(choices);
                menu->second->setSelection(entry.inputSource ? int(*entry.inputSource) : leaveInput);
            }
            if (!m_inputsAsked.contains(key)) {
                // Marked before the task starts, so rebuilds during loading do not ask again. Each
                // display is asked once per editor.
                m_inputsAsked.insert(key);
                // Holds its own copy of the key and a guarded pointer to the model, so it does not
                // rely on this call's variables and does nothing if the model is gone.
                startTask(this, [model = QPointer<AppModel>(&m_model), key]() -> QCoro::Task<> {
                    if (model)
                        co_await model->loadInputs(key, false);
                });
            }
        }
        // The picker and the input box exclude each other. The box appears when the draft sets an
        // input that cannot be picked now, as for a display that is unplugged.
        cards.append(QVariantMap { { QStringLiteral("key"), key },
            { QStringLiteral("title"), m_model.displayName(key) },
            { QStringLiteral("note"), PresetDraft::cardNote(m_model, key) },
            { QStringLiteral("levels"), rows }, { QStringLiteral("showMute"), entry.muted.has_value() },
            { QStringLiteral("showInputPicker"), picker },
            { QStringLiteral("showInputBox"), !picker && entry.inputSource.has_value() } });
    }

    QVariantList candidates;
    // Offers the remembered displays that have no card yet, the same condition that addDisplay()
    // checks.
    for (const auto& [key, settings] : m_model.rememberedDisplays()) {
        if (keys.contains(key))
            continue;
        candidates.append(QVariantMap { { QStringLiteral("key"), key },
            { QStringLiteral("title"), settings.name.value_or(QStringLiteral("A display seen before")) } });
    }

    // Emits only on a real difference, so a repeated model signal does not make the view rebuild
    // its cards. The menus above are updated either way.
    if (cards != m_cards || candidates != m_candidates) {
        m_cards = cards;
        m_candidates = candidates;
        Q_EMIT cardsChanged();
    }
}

} // namespace Lumivane
