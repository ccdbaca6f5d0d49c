#pragma once

#include "Panel/LevelSliderDrag.h"
#include "PresetDraft.h"
#include "Settings/VanesMenu.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <map>
#include <optional>
#include <set>

namespace Lumivane {

class AppModel;
class Clock;
class SavedToast;

// The sheet that makes a new preset or changes one. Every level the user sets is shown on the screens at
// once through the model's level queue (no on-screen display, no other display following); Save stores
// the cleaned draft, and anything else that ends the sheet (Cancel, or the sheet going away unsaved with
// its window, its pane or the process) puts the moved levels back as they were when it opened.
//
// Main thread only.
class PresetEditor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the Presets pane")
    Q_PROPERTY(bool isNew READ isNew CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY draftChanged)
    Q_PROPERTY(QString symbol READ symbol WRITE setSymbol NOTIFY draftChanged)
    // The first reason it cannot be saved; empty when it can.
    Q_PROPERTY(QString problem READ problemText NOTIFY draftChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY draftChanged)
    // Counted up with every change of the draft, for the views' level bindings.
    Q_PROPERTY(int revision READ revision NOTIFY draftChanged)
    // [{symbol, name}] in the order offered.
    Q_PROPERTY(QVariantList symbols READ symbols CONSTANT)
    // One entry per display card, in order: {key, title, note, levels: [{level, label, symbol, tint,
    // current}], showMute, showInputBox, showInputPicker}.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged)
    // Remembered displays without a card: [{key, title}].
    Q_PROPERTY(QVariantList candidates READ candidates NOTIFY cardsChanged)
    Q_PROPERTY(bool showsOutput READ showsOutput CONSTANT)
    Q_PROPERTY(QVariant outputValue READ outputValue NOTIFY draftChanged)
    Q_PROPERTY(QVariant outputCurrent READ outputCurrent NOTIFY cardsChanged)
    Q_PROPERTY(QString outputCaption READ outputCaption CONSTANT)

public:
    // With no preset, or one the model does not hold, a new preset is made from the levels now.
    PresetEditor(AppModel& model, SavedToast& saved, Clock& clock, std::optional<QUuid> preset,
        QObject* parent = nullptr);
    // Unsaved: the levels the preview moved go back.
    ~PresetEditor() override;

    bool isNew() const { return m_isNew; }
    const Preset& draft() const { return m_draft; }
    QString name() const { return m_draft.name; }
    void setName(const QString& name);
    QString symbol() const { return m_draft.symbol; }
    void setSymbol(const QString& symbol);
    std::optional<QString> problem() const;
    QString problemText() const { return problem().value_or(QString()); }
    bool canSave() const { return !problem(); }
    int revision() const { return m_revision; }
    QVariantList symbols() const;
    QVariantList cards() const { return m_cards; }
    QVariantList candidates() const { return m_candidates; }
    bool showsOutput() const { return m_showsOutput; }
    QVariant outputValue() const;
    QVariant outputCurrent() const;
    static QString outputCaption();

    const PresetDraft::ShownLevels& shownLevels() const { return m_shown; }
    QStringList displayKeys() const;
    const std::map<QString, PresetValues>& before() const { return m_before; }
    std::optional<double> beforeSystemVolume() const { return m_beforeSystemVolume; }
    const std::set<QString>& touched() const { return m_touched; }
    bool touchedSystem() const { return m_touchedSystem; }
    bool isFinished() const { return m_finished; }

    // The draft's value of one level of one display; undefined when it sets none.
    Q_INVOKABLE QVariant levelValue(const QString& key, const QString& level) const;
    // Sets or clears (undefined) one level in the draft and shows it on a connected display.
    Q_INVOKABLE void setLevel(const QString& key, const QString& level, const QVariant& value);
    void setLevel(const QString& key, PresetLevel level, std::optional<double> value);
    // The level row's box: ticked starts from the level the row shows, unticked leaves it alone.
    Q_INVOKABLE void tick(const QString& key, const QString& level, bool on);
    Q_INVOKABLE void setOutputVolume(const QVariant& value);
    void setSystemVolume(std::optional<double> value);
    Q_INVOKABLE void tickOutput(bool on);
    // Only ever clears: the rows exist while the draft sets them.
    Q_INVOKABLE void setMute(const QString& key, bool on);
    Q_INVOKABLE void removeInput(const QString& key);
    // 65535 leaves the input alone.
    Q_INVOKABLE void chooseInput(const QString& key, int code);
    Q_INVOKABLE VanesMenu* inputMenu(const QString& key);
    Q_INVOKABLE void addDisplay(const QString& key);
    Q_INVOKABLE LevelSliderDrag* newSliderDrag();

    // Takes the levels to put back; made once, when the sheet first shows.
    void open();
    // Queues the snapshot value of every level the preview moved, and the output volume.
    void restore();
    Q_INVOKABLE void save();
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void draftChanged();
    void cardsChanged();
    // Saved or cancelled: the sheet goes.
    void closed();

private:
    void changed();
    void updateCards();
    std::optional<double> current(const QString& key, PresetLevel level) const;

    AppModel& m_model;
    SavedToast& m_saved;
    Clock& m_clock;
    Preset m_draft;
    bool m_isNew = true;
    bool m_showsOutput = false;
    PresetDraft::ShownLevels m_shown;
    QStringList m_addedKeys;
    std::map<QString, PresetValues> m_before;
    std::optional<double> m_beforeSystemVolume;
    bool m_opened = false;
    std::set<QString> m_touched;
    bool m_touchedSystem = false;
    bool m_finished = false;
    int m_revision = 0;
    QVariantList m_cards;
    QVariantList m_candidates;
    std::map<QString, QPointer<VanesMenu>> m_inputMenus;
    std::set<QString> m_inputsAsked;
};

} // namespace Lumivane
