#pragma once

#include "InputAccessHelper.h"
#include "InputAccessRequest.h"
#include "KeyCapture.h"
#include "LumivaneCore/KeyCombo.h"
#include "PaneModel.h"
#include "SettingsWriter.h"
#include "ShortcutConflict.h"
#include "VanesMenu.h"

#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <functional>
#include <optional>

namespace Lumivane {

class AppModel;
class Clock;
class FlightRecorder;
class Notifications;
class Platform;
class SavedToast;

// The Keys pane: whether the brightness and volume keys reach the monitors and the input access they
// need, the dark-mode shortcut and its recorder, which display the keys change and how far one press
// moves. Every control writes through the settings write path; the application shell hears of what
// needs more than the saved settings through the keys, input-access and dark-mode shortcut
// notifications. Main thread only.
class KeysPane final : public PaneModel
{
    Q_OBJECT
    // The keys and input access.
    Q_PROPERTY(QString keysCaption READ keysCaption CONSTANT)
    Q_PROPERTY(bool interceptMediaKeys READ interceptMediaKeys NOTIFY settingsChanged)
    Q_PROPERTY(bool granted READ granted NOTIFY grantedChanged)
    Q_PROPERTY(QString grantNote READ grantNote NOTIFY accessChanged)
    // What the grant's buttons offer: the helper, else the commands.
    Q_PROPERTY(QVariantMap access READ access NOTIFY accessChanged)
    Q_PROPERTY(Lumivane::InputAccessRequest* inputAccess READ inputAccess CONSTANT)
    // The dark-mode shortcut.
    Q_PROPERTY(QString darkModeCaption READ darkModeCaption CONSTANT)
    Q_PROPERTY(bool darkModeShortcutOn READ darkModeShortcutOn NOTIFY settingsChanged)
    Q_PROPERTY(QStringList shortcutKeys READ shortcutKeys NOTIFY settingsChanged)
    Q_PROPERTY(QString shortcutName READ shortcutName NOTIFY settingsChanged)
    Q_PROPERTY(QStringList defaultShortcutKeys READ defaultShortcutKeys CONSTANT)
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)
    Q_PROPERTY(QString shortcutProblem READ shortcutProblem NOTIFY recordingChanged)
    Q_PROPERTY(Lumivane::KeyCapture* capture READ capture CONSTANT)
    // Which display the keys change.
    Q_PROPERTY(QVariantList keyTargets READ keyTargets CONSTANT)
    Q_PROPERTY(QString keyTarget READ keyTarget NOTIFY settingsChanged)
    Q_PROPERTY(Lumivane::VanesMenu* pinnedMenu READ pinnedMenu CONSTANT)
    // How far one press moves.
    Q_PROPERTY(double keyStep READ keyStep NOTIFY settingsChanged)
    Q_PROPERTY(QString stepReadout READ stepReadout NOTIFY settingsChanged)
    Q_PROPERTY(QStringList fineStepKeys READ fineStepKeys CONSTANT)

public:
    static constexpr double stepFrom = 0.02;
    static constexpr double stepTo = 0.25;

    struct Services
    {
        // Asked about every combination the recorder takes, the default put back included.
        ShortcutConflict::Sources conflicts = {};
        std::function<void()> toggleDarkMode = {};
        // The keyboard grab while the recorder listens with the grant.
        KeyCapture::GrabKeyboard grabKeyboard = {};
        // The helper that gives input access with the user's password; without one, none is offered
        // and the pane shows the commands.
        std::optional<InputAccessHelper> inputAccessHelper = {};
        std::function<void(const QString&)> copyText = {};
    };

    // The platform holds the input-access grant; the clock times the menus and the wait before the
    // request; the shell hears through the hub. All of them outlive the pane.
    KeysPane(AppModel& model, SavedToast& toast, Platform& platform, Clock& clock,
        Notifications& notifications, FlightRecorder& recorder, Services services, QObject* parent = nullptr);

    // Reads the grant; it is read again while the application comes to the front.
    void appear() override;
    // Ends recording.
    void disappear() override;

    static QString keysCaption();
    bool interceptMediaKeys() const;
    bool granted() const { return m_granted; }
    // Names only the buttons that work: Allow Input Access only while it can ask.
    QString grantNote() const;
    static QString grantNote(bool allowOffered);
    QVariantMap access() const { return m_access.formMap(m_granted); }
    InputAccessRequest* inputAccess() { return &m_access; }
    bool isRechecking() const { return m_recheck.isActive(); }

    QString darkModeCaption() const;
    // Where the desktop cannot be switched, the caption says so, as the panel's row does.
    static QString darkModeCaption(bool switchable);
    bool darkModeShortcutOn() const;
    QStringList shortcutKeys() const;
    QString shortcutName() const;
    static QStringList defaultShortcutKeys();
    bool recording() const { return m_recording; }
    QString shortcutProblem() const { return m_shortcutProblem.value_or(QString()); }
    KeyCapture* capture() { return &m_capture; }

    static QVariantList keyTargets();
    QString keyTarget() const;
    VanesMenu* pinnedMenu() { return &m_pinnedMenu; }

    // The stored step within the slider's range; a step that is no number shows as the least.
    double keyStep() const;
    QString stepReadout() const;
    static QStringList fineStepKeys();

    Q_INVOKABLE void setInterceptMediaKeys(bool on);
    // Reads the grant again; only a grant that arrived is announced.
    Q_INVOKABLE void refreshGrant();
    // Runs the helper where it is offered; otherwise asks the platform, which says where the rule is.
    Q_INVOKABLE void askForAccessibility();
    // Shows the commands that give the access by hand.
    Q_INVOKABLE void openGrantHelp();

    Q_INVOKABLE void setDarkModeShortcutOn(bool on);
    // A click on the recorder: listening starts, or stops when it already listens.
    Q_INVOKABLE void pressRecorder();
    Q_INVOKABLE void beginRecording();
    Q_INVOKABLE void cancelRecording();
    // A combination the recorder took: stored unless somebody else uses it, when recording goes on.
    void record(const KeyCombo& combo);
    // The default, through the same check.
    Q_INVOKABLE void restoreDefaultShortcut();
    Q_INVOKABLE void toggleDarkMode();

    Q_INVOKABLE void setKeyTarget(const QString& rawValue);
    Q_INVOKABLE void setKeyStep(double step);

Q_SIGNALS:
    void settingsChanged();
    void grantedChanged();
    void accessChanged();
    void recordingChanged();

private:
    void shortcutChanged(bool listening);
    void setRecording(bool recording, std::optional<QString> problem);
    void refreshMenu();
    void followGrant();

    AppModel& m_model;
    Platform& m_platform;
    Clock& m_clock;
    Notifications& m_notifications;
    FlightRecorder& m_recorder;
    const SettingsWriter m_writer;
    const Services m_services;
    bool m_granted;
    bool m_recording = false;
    bool m_shown = false;
    std::optional<QString> m_shortcutProblem;
    QTimer m_recheck;
    KeyCapture m_capture;
    VanesMenu m_pinnedMenu;
    InputAccessRequest m_access;
};

} // namespace Lumivane
