/*
 * Turns the model's presets and schedules into the rows a settings pane shows, and turns clicks on
 * those rows back into calls on the model. Rows are rebuilt on every read, so a change reaches the
 * view by emitting rowsChanged. The pane itself keeps only passing state: the open edit request
 * with its editor, the preset asking about deletion, and the one marked as applied. Row ids travel
 * to the view as text and come back through find(), and an id that matches no preset makes the
 * action do nothing.
 */
#include "PresetsPane.h"

#include "AppModel/AppModel.h"
#include "Deck/SavedToast.h"
#include "LumivaneCore/PlatformWords.h"
#include "Platform/Clock.h"
#include "Platform/StartTask.h"
#include "PresetDraft.h"
#include "PresetEditor.h"
#include "PresetSummary.h"
#include "Settings/SchedulesPane.h"
#include "Settings/SettingsView.h"

#include <QCoroTask>
#include <QPointer>
#include <algorithm>
#include <utility>

namespace Lumivane {

namespace {

// The text form of an id that rows() hands to the view. find() parses it back, so both must agree
// on the format.
QString idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces);
}

// Applies the preset, then clears "Applied" a while later unless another press has moved it. Neither
// kept nor cancelled; the pane may be gone by then.
QCoro::Task<> applyThenClear(QPointer<PresetsPane> pane, AppModel* model, Clock* clock, Preset preset,
    std::function<void(const QUuid&)> clear)
{
    // Guards the raw model pointer, because the model may be destroyed while the coroutine is
    // suspended.
    const QPointer<AppModel> alive(model);
    // Read before the preset is moved into apply(), since the id is needed again after both waits.
    const QUuid id = preset.id;
    co_await model->apply(std::move(preset), true);
    // With the pane gone there is no label left to clear, so the clock is not touched.
    if (!alive || !pane)
        co_return;
    co_await clock->sleep(PresetsPane::appliedHold);
    if (pane)
        clear(id);
}

} // namespace

// Four different model signals all lead to rowsChanged, because a row mixes data from each: the
// presets, their schedules and the display names.
PresetsPane::PresetsPane(AppModel& model, SavedToast& toast, Clock& clock, QObject* parent)
    : PaneModel(parent)
    , m_model(model)
    , m_toast(toast)
    , m_clock(clock)
{
    // Names come from the connected displays and from those the settings remember.
    for (const auto signal : { &AppModel::presetsChanged, &AppModel::schedulesChanged, &AppModel::rowsChanged,
             &AppModel::settingsChanged })
        connect(&m_model, signal, this, &PresetsPane::rowsChanged);
}

// The returned function holds references to the model and the clock, so both must outlive it. The
// toast comes from the view, which also becomes the pane's parent and so deletes it.
std::function<PaneModel*(SettingsView& view)> PresetsPane::maker(AppModel& model, Clock& clock)
{
    return [&model, &clock](SettingsView& view) -> PaneModel* {
        return new PresetsPane(model, view.saved(), clock, &view);
    };
}

QString PresetsPane::title()
{
    return QStringLiteral("Your Presets");
}

QString PresetsPane::caption()
{
    return QStringLiteral("Each one sets your displays and ") + PlatformWords::thisComputer()
        + QStringLiteral("'s sound in one click, from the tray or a schedule.");
}

QString PresetsPane::emptyNote()
{
    return QStringLiteral("None yet. New Preset starts from how your displays are set right now.");
}

QVariantList PresetsPane::rows() const
{
    QVariantList list;
    const std::vector<Preset>& presets = m_model.presets();
    const qsizetype count = qsizetype(presets.size());
    for (qsizetype index = 0; index < count; ++index) {
        const Preset& preset = presets[std::size_t(index)];
        const std::vector<Schedule> schedules = schedulesOf(preset.id, m_model.schedules());
        std::vector<Schedule::Trigger> triggers;
        for (const Schedule& schedule : schedules)
            triggers.push_back(schedule.trigger);
        // With no question open the optional is empty and equals no id, so no row asks.
        const bool asking = m_confirmingDelete == preset.id;
        list.append(QVariantMap {
            { QStringLiteral("id"), idText(preset.id) },
            { QStringLiteral("name"), preset.name },
            { QStringLiteral("symbol"), preset.symbol },
            { QStringLiteral("lines"), PresetSummary::lines(preset, m_model) },
            { QStringLiteral("scheduleLine"), scheduleLine(triggers, QLocale()) },
            { QStringLiteral("applyLabel"),
                m_applied == preset.id ? QStringLiteral("Applied") : QStringLiteral("Apply") },
            { QStringLiteral("canMoveUp"), index > 0 },
            { QStringLiteral("canMoveDown"), index < count - 1 },
            { QStringLiteral("asking"), asking },
            { QStringLiteral("question"),
                asking ? deleteQuestion(preset.name, qsizetype(schedules.size())) : QString() },
            { QStringLiteral("moveUpName"), QStringLiteral("Move ") + preset.name + QStringLiteral(" up") },
            { QStringLiteral("moveDownName"),
                QStringLiteral("Move ") + preset.name + QStringLiteral(" down") },
            { QStringLiteral("deleteName"), QStringLiteral("Delete ") + preset.name },
        });
    }
    return list;
}

// The count decides the wording: 0 gives the bare question, 1 the singular and 2 or more the
// plural.
QString PresetsPane::deleteQuestion(const QString& name, qsizetype scheduleCount)
{
    if (scheduleCount <= 0)
        return QStringLiteral("Delete ") + name + u'?';
    return QStringLiteral("Delete ") + name + QStringLiteral(" and its ") + QString::number(scheduleCount)
        + (scheduleCount == 1 ? QStringLiteral(" schedule?") : QStringLiteral(" schedules?"));
}

QString PresetsPane::scheduleLine(const std::vector<Schedule::Trigger>& triggers, const QLocale& locale)
{
    if (triggers.empty())
        return {};
    QStringList labels;
    for (const Schedule::Trigger& trigger : triggers) {
        QString label = SchedulesPane::triggerLabel(trigger, locale);
        // Mid-sentence: "Runs at sunset", not "Runs At sunset".
        if (trigger.kind() != Schedule::Trigger::Kind::time && !label.isEmpty())
            label[0] = label[0].toLower();
        labels.append(label);
    }
    return QStringLiteral("Runs ") + labels.join(QStringLiteral(", ")) + u'.';
}

// Returns copies in the order given. rows() uses the result twice, for the schedule line and for
// the count in the delete question.
std::vector<Schedule> PresetsPane::schedulesOf(const QUuid& preset, const std::vector<Schedule>& schedules)
{
    std::vector<Schedule> firing;
    std::copy_if(schedules.begin(), schedules.end(), std::back_inserter(firing),
        [&](const Schedule& s) { return s.presetID == preset; });
    return firing;
}

Preset PresetsPane::newPresetDraft(
    std::map<QString, PresetValues> currentValues, const std::vector<Preset>& stored, QUuid id, QDateTime now)
{
    return PresetDraft::newPreset(std::move(currentValues), stored, id, std::move(now));
}

// Without a preset nothing is stored and no toast shows, but the request is closed either way.
void PresetsPane::finish(std::optional<Preset> preset)
{
    if (preset) {
        m_model.savePreset(std::move(*preset));
        m_toast.show();
    }
    cancelEditing();
}

void PresetsPane::newPreset()
{
    m_editing = newPresetDraft(
        m_model.currentLevels().values, m_model.presets(), QUuid::createUuid(), QDateTime::currentDateTime());
    m_editingIsNew = true;
    // The request's fields are set before the editor is made and the signals follow last, so a
    // listener finds draft, flag and editor all in place.
    openEditor(std::nullopt);
    Q_EMIT editingChanged();
    Q_EMIT editRequested(QString());
}

void PresetsPane::edit(const QString& presetId)
{
    const Preset* const preset = find(presetId);
    if (!preset)
        return;
    m_editing = *preset;
    m_editingIsNew = false;
    openEditor(preset->id);
    Q_EMIT editingChanged();
    Q_EMIT editRequested(idText(preset->id));
}

// Any earlier editor is dropped first, so the pane refers to one editor at a time. The pane is the
// new editor's parent.
void PresetsPane::openEditor(std::optional<QUuid> preset)
{
    dropEditor();
    m_editor = new PresetEditor(m_model, m_toast, m_clock, preset, this);
    // The editor has saved or put the levels back by the time it says it is done.
    connect(m_editor, &PresetEditor::closed, this, &PresetsPane::cancelEditing);
}

void PresetsPane::dropEditor()
{
    // Going without a save is a cancel: its destruction puts the previewed levels back.
    if (PresetEditor* const editor = m_editor.data()) {
        // Cleared before the deletion is due, so editor() reads null at once although the object
        // lives a little longer.
        m_editor.clear();
        // Stops a late closed signal from the old editor from cancelling a request opened after
        // it.
        editor->disconnect(this);
        // Deferred because this can run inside the editor's own closed signal, where deleting it
        // directly would destroy the sender in the middle of its emit.
        editor->deleteLater();
    }
}

void PresetsPane::cancelEditing()
{
    dropEditor();
    // A repeated call ends here, so editingChanged is emitted only when a request was really open.
    if (!m_editing)
        return;
    m_editing.reset();
    m_editingIsNew = false;
    Q_EMIT editingChanged();
}

void PresetsPane::apply(const QString& presetId)
{
    const Preset* const preset = find(presetId);
    if (!preset)
        return;
    // Marked before the work starts, so the label changes on the click and not when the displays
    // have finished.
    setApplied(preset->id);
    // Compares ids before clearing: if A is applied and then B, the timer of A finds B marked and
    // leaves it alone.
    auto clear = [pane = QPointer<PresetsPane>(this)](const QUuid& id) {
        if (pane && pane->m_applied == id)
            pane->setApplied(std::nullopt);
    };
    // On the model's side, so that the preset is applied even when the pane goes first.
    startTask(&m_model,
        [pane = QPointer<PresetsPane>(this), model = &m_model, clock = &m_clock, preset = *preset, clear] {
            return applyThenClear(pane, model, clock, preset, clear);
        });
}

void PresetsPane::moveUp(const QString& presetId)
{
    move(presetId, -1);
}

void PresetsPane::moveDown(const QString& presetId)
{
    move(presetId, +1);
}

void PresetsPane::askToDelete(const QString& presetId)
{
    const Preset* const preset = find(presetId);
    if (!preset || m_confirmingDelete == preset->id)
        return;
    // One optional holds the question, so asking about a second preset withdraws it from the
    // first.
    m_confirmingDelete = preset->id;
    Q_EMIT rowsChanged();
}

void PresetsPane::keep()
{
    if (!m_confirmingDelete)
        return;
    m_confirmingDelete.reset();
    Q_EMIT rowsChanged();
}

void PresetsPane::confirmDelete(const QString& presetId)
{
    const Preset* const preset = find(presetId);
    if (!preset)
        return;
    // Copied because the pointer refers into the model's list, which the deletion changes.
    const QUuid id = preset->id;
    // Reset before the deletion, so rows read while the model reports its change no longer ask.
    m_confirmingDelete.reset();
    m_model.deletePreset(id);
    m_toast.show();
    Q_EMIT rowsChanged();
}

// The pointer refers into the model's own list and holds only until that list changes. Text that
// is not a valid id parses to the null id and gives nullptr.
const Preset* PresetsPane::find(const QString& presetId) const
{
    const QUuid id = QUuid::fromString(presetId);
    if (id.isNull())
        return nullptr;
    const std::vector<Preset>& presets = m_model.presets();
    const auto found
        = std::find_if(presets.begin(), presets.end(), [&](const Preset& p) { return p.id == id; });
    return found != presets.end() ? &*found : nullptr;
}

// The offset counts places in the stored order: -1 goes towards the front, +1 towards the end.
void PresetsPane::move(const QString& presetId, int offset)
{
    const Preset* const preset = find(presetId);
    if (!preset)
        return;
    m_model.movePreset(preset->id, offset);
    m_toast.show();
}

void PresetsPane::setApplied(std::optional<QUuid> id)
{
    // Setting the same value again emits nothing, which spares the view a rebuild of all rows.
    if (m_applied == id)
        return;
    m_applied = id;
    Q_EMIT rowsChanged();
}

} // namespace Lumivane
