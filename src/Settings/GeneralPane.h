#pragma once

#include "LumivaneCore/LoginItem.h"
#include "PaneModel.h"
#include "SettingsWriter.h"
#include "VanesMenu.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

namespace Lumivane {

class AppModel;
class Clock;
class LogLock;
class Platform;
class SavedToast;

// The General pane: starting at login, appearance, the taskbar, the on-screen display, window places
// and the privacy of the activity log. Every control writes through the settings write path; the
// login item is the desktop's and is read back from it after each change. Main thread only.
class GeneralPane final : public PaneModel
{
    Q_OBJECT
    // Starting up.
    Q_PROPERTY(QString loginTitle READ loginTitle CONSTANT)
    Q_PROPERTY(bool loginOn READ loginOn NOTIFY loginChanged)
    Q_PROPERTY(bool loginBlocked READ loginBlocked NOTIFY loginChanged)
    Q_PROPERTY(QString loginBlockedNote READ loginBlockedNote CONSTANT)
    Q_PROPERTY(QString loginError READ loginError NOTIFY loginChanged)
    // Appearance.
    Q_PROPERTY(QVariantList appearanceOptions READ appearanceOptions CONSTANT)
    Q_PROPERTY(QString appearance READ appearance NOTIFY settingsChanged)
    // Where the application shows up.
    Q_PROPERTY(QString presenceTitle READ presenceTitle CONSTANT)
    Q_PROPERTY(QString presenceCaption READ presenceCaption NOTIFY trayChanged)
    Q_PROPERTY(QString taskbarTitle READ taskbarTitle CONSTANT)
    Q_PROPERTY(bool showInTaskbar READ showInTaskbar NOTIFY settingsChanged)
    // Quitting, offered where no tray icon has a menu with Quit.
    Q_PROPERTY(bool offersQuit READ offersQuit NOTIFY trayChanged)
    Q_PROPERTY(QString quitTitle READ quitTitle CONSTANT)
    Q_PROPERTY(QString quitNote READ quitNote CONSTANT)
    // The on-screen display.
    Q_PROPERTY(QString hudCaption READ hudCaption CONSTANT)
    Q_PROPERTY(bool showHUD READ showHUD NOTIFY settingsChanged)
    Q_PROPERTY(double hudSeconds READ hudSeconds NOTIFY settingsChanged)
    Q_PROPERTY(QString hudReadout READ hudReadout NOTIFY settingsChanged)
    // Windows.
    Q_PROPERTY(bool rememberWindowPlaces READ rememberWindowPlaces NOTIFY settingsChanged)
    Q_PROPERTY(QString windowsNote READ windowsNote CONSTANT)
    // The privacy of the activity log.
    Q_PROPERTY(QString privacyCaption READ privacyCaption CONSTANT)
    Q_PROPERTY(bool logLocked READ logLocked NOTIFY settingsChanged)
    Q_PROPERTY(bool logLockEditable READ logLockEditable NOTIFY lockChanged)
    Q_PROPERTY(QString lockNote READ lockNote NOTIFY lockChanged)
    Q_PROPERTY(bool lockNoteWarns READ lockNoteWarns NOTIFY lockChanged)
    Q_PROPERTY(QString lockMessage READ lockMessage NOTIFY lockChanged)
    Q_PROPERTY(QString keepNote READ keepNote CONSTANT)
    Q_PROPERTY(QString diagnosticsNote READ diagnosticsNote CONSTANT)
    Q_PROPERTY(Lumivane::VanesMenu* unlockMenu READ unlockMenu CONSTANT)
    Q_PROPERTY(Lumivane::VanesMenu* keepMenu READ keepMenu CONSTANT)

public:
    static constexpr double hudSecondsFrom = 0.6;
    static constexpr double hudSecondsTo = 4.0;
    static constexpr double hudSecondsStep = 0.2;

    // The login item is asked through the platform; the lock is the one the log is shown behind; the
    // clock times the menus' type-to-select. All of them outlive the pane.
    GeneralPane(AppModel& model, SavedToast& toast, Platform& platform, LogLock& lock, Clock& clock,
        QObject* parent = nullptr);

    // Reads the login item's status and whether the owner check can run.
    void appear() override;

    static QString loginTitle();
    bool loginOn() const { return LoginItem::isOn(m_loginStatus); }
    bool loginBlocked() const { return m_loginStatus == LoginItem::Status::blockedBySystem; }
    static QString loginBlockedNote();
    QString loginError() const { return m_loginError.value_or(QString()); }
    LoginItem::Status loginStatus() const { return m_loginStatus; }

    static QVariantList appearanceOptions();
    QString appearance() const;

    static QString presenceTitle();
    QString presenceCaption() const;
    static QString taskbarTitle();
    bool showInTaskbar() const;
    // Whether the desktop shows a tray for the icon, asked each time the pane appears; a tray is taken to
    // be there until this is given.
    void setTrayShown(std::function<bool()> shown);
    bool offersQuit() const { return !m_tray; }
    bool trayShown() const { return m_tray; }
    static QString quitTitle();
    static QString quitNote();

    static QString hudCaption();
    bool showHUD() const;
    double hudSeconds() const;
    QString hudReadout() const;
    // The slider's value on its steps, within its range.
    static double steppedHudSeconds(double seconds);

    // On only when every window's place is remembered.
    bool rememberWindowPlaces() const;
    static QString windowsNote();

    static QString privacyCaption();
    // The name of the card that holds the activity log's privacy, for a link to scroll to.
    static QString privacyPlace() { return QStringLiteral("logPrivacy"); }
    bool logLocked() const;
    bool logLockEditable() const;
    // Why no owner check can run here, or why the last one could not ask (warning), else what the lock
    // does (quiet).
    QString lockNote() const;
    bool lockNoteWarns() const;
    QString lockMessage() const;
    static QString keepNote();
    static QString diagnosticsNote();
    VanesMenu* unlockMenu() { return &m_unlockMenu; }
    VanesMenu* keepMenu() { return &m_keepMenu; }

    Q_INVOKABLE void setLoginItem(bool on);
    Q_INVOKABLE void setAppearance(const QString& rawValue);
    Q_INVOKABLE void setShowInTaskbar(bool on);
    Q_INVOKABLE void setShowHUD(bool on);
    Q_INVOKABLE void setHudSeconds(double seconds);
    Q_INVOKABLE void setRememberWindowPlaces(bool on);
    // On writes at once; off asks the owner first and writes only when the owner confirms.
    Q_INVOKABLE void setLogLock(bool on);
    Q_INVOKABLE void openActivityLog();
    Q_INVOKABLE void quit() { Q_EMIT quitRequested(); }

Q_SIGNALS:
    void settingsChanged();
    void loginChanged();
    void lockChanged();
    void trayChanged();
    // The application should quit as the tray's Quit does.
    void quitRequested();

private:
    void refreshMenus();

    AppModel& m_model;
    Platform& m_platform;
    LogLock& m_lock;
    const SettingsWriter m_writer;
    LoginItem::Status m_loginStatus = LoginItem::Status::disabled;
    std::optional<QString> m_loginError;
    std::optional<QString> m_logLockUnavailable;
    VanesMenu m_unlockMenu;
    VanesMenu m_keepMenu;
    std::function<bool()> m_trayShown;
    bool m_tray = true;
};

} // namespace Lumivane
