#pragma once

#include "AppModel/DisplayRow.h"
#include "DisplayEngine/InputSource.h"
#include "InputMenu.h"
#include "LumivaneCore/Preset.h"
#include "LumivaneCore/PresetValues.h"
#include "MenuCommand.h"
#include "PanelState.h"

#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <map>
#include <optional>

namespace Lumivane {

class AppModel;
class DisplayCheck;

// What the panel asks of the application beyond the model's own operations. Each one left empty
// answers "no" or does nothing.
struct PanelHooks
{
    // Applies a preset and reports the result on the on-screen display.
    std::function<void(const Preset&)> applyPreset;
    // The inputs read of a display, by display key; absent until they were read.
    std::function<std::optional<InputMenu::State>(const QString&)> inputState;
    // Starts reading a display's inputs.
    std::function<void(const QString&)> loadInputs;
    std::function<void(InputSource::Code, const QString&)> switchInput;
    std::function<bool(const DisplayRow&)> canSwitchInput;
    // The screen can take extra brightness, and the setter of its amount.
    std::function<bool(const DisplayRow&)> isXDR;
    std::function<void(double, const QString&)> setExtraAmount;
    // Whether the media keys may be taken now.
    std::function<bool()> keysGranted;
    // The sound output's volume; absent without an output.
    std::function<std::optional<double>()> systemVolume;
    // The levels in force per display key; absent means the rows' own readings.
    std::function<std::map<QString, PresetValues>()> levelsNow;
    // What a preset sets, in lines, as its button's help text; absent means no help.
    std::function<QString(const Preset&)> presetHelp;
    // The height of the main screen's usable area; absent means the primary screen's.
    std::function<std::optional<double>()> mainScreenAvailableHeight;
    // Whether this desktop's light or dark appearance can be switched; absent means it can.
    std::function<bool()> darkModeSwitchable;
};

// The menu-bar panel's state for its views: everything the QML draws comes from here, worked out by
// the decision functions over the model; every click comes back here.
class PanelViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString productName READ productName CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
    // The product's mark in its banded colours, as an image address.
    Q_PROPERTY(QUrl mark READ mark CONSTANT)
    Q_PROPERTY(QVariantList notices READ notices NOTIFY changed)
    Q_PROPERTY(QVariant updateRow READ updateRow NOTIFY changed)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    Q_PROPERTY(bool needsAttention READ needsAttention NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(int cardCount READ cardCount NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    // "Check Displays Again" runs; and the line that says so, then what it found.
    Q_PROPERTY(bool checking READ checking NOTIFY changed)
    Q_PROPERTY(QString checkNote READ checkNote NOTIFY changed)
    Q_PROPERTY(QVariantList presets READ presets NOTIFY changed)
    Q_PROPERTY(QVariantList presetRows READ presetRows NOTIFY changed)
    Q_PROPERTY(int presetsPerRow READ presetsPerRow NOTIFY changed)
    Q_PROPERTY(double presetGridHeight READ presetGridHeight NOTIFY changed)
    Q_PROPERTY(QString presetLinkTitle READ presetLinkTitle NOTIFY changed)
    Q_PROPERTY(QString presetEmptyHint READ presetEmptyHint CONSTANT)
    Q_PROPERTY(QVariantList footer READ footer NOTIFY changed)
    Q_PROPERTY(double scrollMaximum READ scrollMaximum NOTIFY changed)
    Q_PROPERTY(double roomHeight READ roomHeight NOTIFY roomChanged)

public:
    PanelViewModel(AppModel& model, PanelHooks hooks = {}, QObject* parent = nullptr);

    QString productName() const;
    QString version() const;
    QUrl mark() const;
    // Each notice: title, subtitle (or empty), symbol, warn, loud, command.
    QVariantList notices() const;
    // The update offer in the form of a notice, or undefined.
    QVariant updateRow() const;
    QString statusLine() const;
    bool needsAttention() const;
    // Each card: key, symbol, name, aside, nameMuted, body ("streamed", "levels", "softwareDimming",
    // "stuck"), sliders (level, symbol, label, value or undefined, tint), showsInputRow, ruleAfter,
    // and the input menu (inputLoaded, inputTitle, inputChoices, inputSelection).
    QVariantList cards() const;
    int cardCount() const;
    QString emptyText() const;
    bool checking() const;
    QString checkNote() const;
    // Each preset: index, name, symbol, lit, help.
    QVariantList presets() const;
    // The grid's rows as lists of preset indices.
    QVariantList presetRows() const;
    int presetsPerRow() const;
    double presetGridHeight() const;
    QString presetLinkTitle() const;
    QString presetEmptyHint() const;
    // Each entry: isDivider, title, symbol, shortcut, keys, command.
    QVariantList footer() const;
    double scrollMaximum() const;
    // The list's largest height beside the panel's other sections, which take fixedHeight.
    Q_INVOKABLE double scrollMaximumBeside(double fixedHeight) const;
    // The height the whole panel may take: the main screen's usable height less the tray's strip; -1
    // without a screen.
    double roomHeight() const;
    // The part of the usable height that the tray's bar and the gap beside the icon take, which the
    // panel leaves free.
    void setTrayStrip(double height);

    PanelState& state() { return m_state; }

    // The panel came on screen: it refreshes the displays and forgets the tap once that has ended.
    void showing();
    void hiding();

    // A level slider's change: brightness and contrast through the level queue, extra straight on.
    Q_INVOKABLE void setLevel(const QString& key, const QString& level, double value);
    Q_INVOKABLE void dimInSoftware(const QString& key);
    Q_INVOKABLE void applyPreset(int index);
    Q_INVOKABLE void pickInput(const QString& key, int code);
    Q_INVOKABLE void loadInputs(const QString& key);
    // A notice's, the footer's or a card's command.
    Q_INVOKABLE void run(int command);
    Q_INVOKABLE void checkDisplaysAgain();
    // Escape: the panel closes, nothing opens.
    Q_INVOKABLE void close() { Q_EMIT closeRequested(); }
    Q_INVOKABLE void openPresets() { run(int(MenuCommand::openPresets)); }
    Q_INVOKABLE void openSound() { run(int(MenuCommand::openSound)); }
    Q_INVOKABLE void openDisplays() { run(int(MenuCommand::openDisplays)); }
    // "Why?" on a card: Settings' Displays pane at that display, where its reason and remedy are.
    Q_INVOKABLE void explain(const QString& key);
    // Every preset button's width in a grid of that width whose first row holds perRow buttons.
    Q_INVOKABLE double presetButtonWidth(double gridWidth, int perRow) const;
    Q_INVOKABLE QString presetToolTip(const QString& name, const QString& help, bool nameCut) const;
    // The state of one level slider, owned by the caller.
    Q_INVOKABLE QObject* newSliderDrag() const;

Q_SIGNALS:
    void changed();
    // The panel is to close before what a row leads to opens.
    void closeRequested();
    void commandRequested(Lumivane::MenuCommand command);
    // A link of the application's own scheme, opened in this process.
    void urlRequested(const QUrl& url);
    // The support folder is to be shown in the file manager.
    void revealRequested(const QString& folder);
    // Settings' Displays pane, at the display of that key.
    void displaySettingsRequested(const QString& key);
    // The keyboard grant arrived while the panel watched.
    void keysGrantArrived();
    void roomChanged();

private:
    std::optional<double> availableHeight() const;
    std::map<QString, PresetValues> levelsNow() const;
    std::optional<double> systemVolume() const;
    void readGrant();

    AppModel& m_model;
    const PanelHooks m_hooks;
    PanelState m_state;
    // Re-reads the grant once a second while the keys are meant to be taken and it is missing.
    QTimer m_grantCheck;
    double m_trayStrip = 0;
    DisplayCheck* const m_check;
};

} // namespace Lumivane
