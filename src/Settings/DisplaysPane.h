#pragma once

#include "DisplayCardList.h"
#include "PaneModel.h"
#include "RoomLightCard.h"
#include "SettingsWriter.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <utility>
#include <vector>

namespace Lumivane {

class AppModel;
class DisplayCheck;
class SavedToast;
struct DisplayRow;
struct DisplaySettings;

// The Displays pane: a card per connected display with its levels, why it does not answer and what
// helps, its switches, inputs and extra brightness; then the displays seen before, syncing, the room
// light, the HDMI port and what happens after sleep. Everything is drawn from the model and every
// change goes back through it. Main thread only.
class DisplaysPane final : public PaneModel
{
    Q_OBJECT
    Q_PROPERTY(Lumivane::DisplayCardList* cards READ cards CONSTANT)
    Q_PROPERTY(Lumivane::RoomLightCard* roomLight READ roomLight CONSTANT)
    // Each entry: key, name, ruleAfter.
    Q_PROPERTY(QVariantList remembered READ remembered NOTIFY changed)
    Q_PROPERTY(bool syncBrightness READ syncBrightness NOTIFY changed)
    Q_PROPERTY(bool showsSyncNote READ showsSyncNote NOTIFY changed)
    Q_PROPERTY(QString syncCaption READ syncCaption CONSTANT)
    Q_PROPERTY(bool hasHDMIBridge READ hasHDMIBridge CONSTANT)
    Q_PROPERTY(QString hdmiTitle READ hdmiTitle CONSTANT)
    Q_PROPERTY(QString hdmiCaption READ hdmiCaption CONSTANT)
    Q_PROPERTY(QString hdmiSwitchTitle READ hdmiSwitchTitle CONSTANT)
    Q_PROPERTY(bool controlHDMIBridge READ controlHDMIBridge NOTIFY changed)
    Q_PROPERTY(QString connectionTooltip READ connectionTooltip CONSTANT)
    Q_PROPERTY(QString afterSleepCaption READ afterSleepCaption CONSTANT)
    Q_PROPERTY(bool restoreAfterWake READ restoreAfterWake NOTIFY changed)
    Q_PROPERTY(QString extraSwitchTitle READ extraSwitchTitle CONSTANT)
    Q_PROPERTY(QString extraNote READ extraNote CONSTANT)
    // The line beside "Check Displays Again": that the check runs, then what it found.
    Q_PROPERTY(QString checkNote READ checkNote NOTIFY changed)

public:
    DisplaysPane(AppModel& model, SavedToast& toast, QObject* parent = nullptr);

    // Each display whose input can be switched has its inputs read while the pane is on screen.
    void appear() override;
    void disappear() override;

    DisplayCardList* cards() { return &m_cards; }
    RoomLightCard* roomLight() { return &m_roomLight; }

    // One remembered display per entry, in the order given: its name, else "A display seen before",
    // and a rule after every entry but the last.
    static QVariantList rememberedRows(const std::vector<std::pair<QString, DisplaySettings>>& displays);
    QVariantList remembered() const;

    bool syncBrightness() const;
    bool showsSyncNote() const;
    // The name of a display's card, for a link to scroll to.
    static QString place(const QString& key) { return QStringLiteral("display-") + key; }
    static QString syncCaption();
    bool hasHDMIBridge() const { return m_hasHDMIBridge; }
    static QString hdmiTitle();
    static QString hdmiCaption();
    static QString hdmiSwitchTitle();
    bool controlHDMIBridge() const;
    static QString connectionTooltip();
    static QString afterSleepCaption();
    bool restoreAfterWake() const;
    static QString extraSwitchTitle();
    static QString extraNote();

    // What the card of the row draws.
    QVariantMap card(const DisplayRow& row) const;

    // A level the user set on a card's slider; each one goes to the model's queue as it comes.
    Q_INVOKABLE void drag(const QString& key, bool contrast, double value);
    Q_INVOKABLE QObject* newSliderDrag() const;
    Q_INVOKABLE void recheck();
    QString checkNote() const;
    Q_INVOKABLE void setSoftwareDimming(const QString& key, bool on);
    Q_INVOKABLE void setExcluded(const QString& key, bool excluded);
    Q_INVOKABLE void forget(const QString& key);
    Q_INVOKABLE void setSyncBrightness(bool on);
    Q_INVOKABLE void setControlHDMIBridge(bool on);
    Q_INVOKABLE void setRestoreAfterWake(bool on);
    Q_INVOKABLE void setExtraBrightness(const QString& key, bool on);
    Q_INVOKABLE void setExtraAmount(const QString& key, double amount);
    Q_INVOKABLE void loadInputs(const QString& key, bool askAgain);
    Q_INVOKABLE void pickInput(const QString& key, int code);
    Q_INVOKABLE void pickCommand(const QString& key, int command);
    Q_INVOKABLE void setShowInputInMenu(const QString& key, bool on);

Q_SIGNALS:
    void changed();

private:
    void refreshCards();
    // Runs a change the model saves itself, and shows "Saved" only when it changed the settings and
    // the file took them.
    void stamped(const std::function<void()>& change);
    // The same for a change the model makes in a task: the task runs on without the pane, and the stamp
    // is shown once the change is stored, before the rest of the task.
    void startStamped(std::function<QCoro::Task<>(AppModel&)> change);

    AppModel& m_model;
    SavedToast& m_toast;
    const SettingsWriter m_writer;
    const bool m_hasHDMIBridge;
    DisplayCardList m_cards;
    RoomLightCard m_roomLight;
    // The displays whose inputs were asked for since the pane came on screen.
    QSet<QString> m_inputsAsked;
    bool m_onScreen = false;
    DisplayCheck* const m_check;
};

} // namespace Lumivane
