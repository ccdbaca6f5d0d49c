#pragma once

#include "LumivaneCore/Preset.h"
#include "LumivaneCore/PresetValues.h"
#include "LumivaneCore/Schedule.h"
#include "PresetEditor.h"
#include "Settings/PaneModel.h"

#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantList>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace Lumivane {

class AppModel;
class Clock;
class SavedToast;
class SettingsView;

// The Presets pane: the user's presets in their stored order, which is also the panel's, each with what
// it sets and the schedules that run it; apply, edit, move up or down, delete with its schedules, and
// make a new one. Everything shown is read afresh from the model. Main thread only.
class PresetsPane final : public PaneModel
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString caption READ caption CONSTANT)
    Q_PROPERTY(QString emptyNote READ emptyNote CONSTANT)
    // Each row: id, name, symbol, lines, scheduleLine, applyLabel, canMoveUp, canMoveDown, asking,
    // question, moveUpName, moveDownName, deleteName.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(bool editing READ isEditing NOTIFY editingChanged)
    // The open editor, drawn as a sheet over the window; null while none is open.
    Q_PROPERTY(QObject* editor READ editor NOTIFY editingChanged)

public:
    // How long "Applied" stays after the preset was applied.
    static constexpr std::chrono::milliseconds appliedHold { 1400 };

    // The clock times "Applied"; the model, toast and clock outlive the pane.
    PresetsPane(AppModel& model, SavedToast& toast, Clock& clock, QObject* parent = nullptr);

    // What the Settings window calls to make the pane for its view.
    static std::function<PaneModel*(SettingsView& view)> maker(AppModel& model, Clock& clock);

    static QString title();
    static QString caption();
    static QString emptyNote();
    QVariantList rows() const;

    // "Delete Reading?", "Delete Reading and its 1 schedule?", "... its 3 schedules?".
    static QString deleteQuestion(const QString& name, qsizetype scheduleCount);
    // "Runs 7:30 AM, at sunset." ("Runs 07:30, at sunset." on a 24-hour clock): the triggers, with
    // clock times as the schedules list writes them; empty for none.
    static QString scheduleLine(const std::vector<Schedule::Trigger>& triggers, const QLocale& locale);
    // The schedules that fire the preset, switched off or not, in the model's order.
    static std::vector<Schedule> schedulesOf(const QUuid& preset, const std::vector<Schedule>& schedules);

    // A new preset's draft: the levels that can be set again on each connected display without any
    // speaker volume, the first symbol no stored preset uses ("sparkles" when all are), no name, no
    // output volume, no starter mark.
    static Preset newPresetDraft(std::map<QString, PresetValues> currentValues,
        const std::vector<Preset>& stored, QUuid id, QDateTime now);

    // The editor's request: the draft it edits and whether it is new; absent while no editor is open.
    bool isEditing() const { return m_editing.has_value(); }
    const std::optional<Preset>& editingDraft() const { return m_editing; }
    bool editingIsNew() const { return m_editingIsNew; }
    // The editor ended: stores the preset, when there is one, and closes the request.
    void finish(std::optional<Preset> preset);
    // The editor of the open request. It goes with the request, and with the pane: an editor that goes
    // without saving puts the previewed levels back.
    PresetEditor* editor() const { return m_editor; }

    // The preset whose Apply reads "Applied", and the one asking whether to delete it.
    std::optional<QUuid> applied() const { return m_applied; }
    std::optional<QUuid> confirmingDelete() const { return m_confirmingDelete; }

    // A draft from the displays as they are set now, for the editor.
    Q_INVOKABLE void newPreset();
    Q_INVOKABLE void edit(const QString& presetId);
    Q_INVOKABLE void cancelEditing();
    // Sets everything the preset names now; "Applied" shows until it is done and a while after.
    Q_INVOKABLE void apply(const QString& presetId);
    Q_INVOKABLE void moveUp(const QString& presetId);
    Q_INVOKABLE void moveDown(const QString& presetId);
    // The trash button: that row asks, and no other.
    Q_INVOKABLE void askToDelete(const QString& presetId);
    Q_INVOKABLE void keep();
    Q_INVOKABLE void confirmDelete(const QString& presetId);

Q_SIGNALS:
    void rowsChanged();
    void editingChanged();
    // The editor should open for that preset; an empty id is a new one.
    void editRequested(const QString& presetId);

private:
    const Preset* find(const QString& presetId) const;
    void move(const QString& presetId, int offset);
    void setApplied(std::optional<QUuid> id);
    void openEditor(std::optional<QUuid> preset);
    void dropEditor();

    AppModel& m_model;
    SavedToast& m_toast;
    Clock& m_clock;
    std::optional<Preset> m_editing;
    QPointer<PresetEditor> m_editor;
    bool m_editingIsNew = false;
    std::optional<QUuid> m_confirmingDelete;
    std::optional<QUuid> m_applied;
};

} // namespace Lumivane
