#pragma once

#include "AppModel/PermissionRecheck.h"
#include "Deck/SavedToast.h"
#include "LumivaneCore/LoginItem.h"
#include "LumivaneCore/WelcomePage.h"
#include "Panel/LevelSliderDrag.h"
#include "Settings/InputAccessHelper.h"
#include "Settings/InputAccessRequest.h"
#include "Settings/PermissionForm.h"
#include "WelcomeSteps.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <optional>

namespace Lumivane {

class AppModel;
class DisplayCheck;
class Clock;
class FlightRecorder;
class Notifications;
class Platform;

// The walkthrough's state and actions behind its window: the page, the input-access grant kept fresh by
// a re-check, the permission page's form, the try-it cards and the start-at-login switch. Lives as long
// as its window; a new window gets a new one.
class WelcomeView final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString page READ pageName NOTIFY pageChanged)
    Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY pageChanged)
    Q_PROPERTY(QString kicker READ kicker NOTIFY pageChanged)
    Q_PROPERTY(QVariantList railRows READ railRows NOTIFY pageChanged)
    Q_PROPERTY(QVariantList footerButtons READ footerButtons NOTIFY pageChanged)
    Q_PROPERTY(QStringList footerLabels READ footerLabels CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(QUrl mark READ mark CONSTANT)
    Q_PROPERTY(Lumivane::SavedToast* saved READ saved CONSTANT)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY displaysChanged)
    Q_PROPERTY(bool needsAttention READ needsAttention NOTIFY displaysChanged)
    Q_PROPERTY(QString found READ found NOTIFY displaysChanged)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY displaysChanged)
    Q_PROPERTY(bool checkAgainBelow READ checkAgainBelow NOTIFY displaysChanged)
    // What keeps the external monitors found now from answering, if anything.
    Q_PROPERTY(QString monitorsNote READ monitorsNote NOTIFY displaysChanged)
    // "Check Displays Again" runs; and the line that says so, then what it found.
    Q_PROPERTY(bool checking READ checking NOTIFY displaysChanged)
    Q_PROPERTY(QString checkNote READ checkNote NOTIFY displaysChanged)
    Q_PROPERTY(bool granted READ granted NOTIFY permissionChanged)
    Q_PROPERTY(bool asked READ asked NOTIFY permissionChanged)
    Q_PROPERTY(QVariantMap permission READ permission NOTIFY permissionChanged)
    Q_PROPERTY(QString commands READ commands CONSTANT)
    Q_PROPERTY(Lumivane::InputAccessRequest* inputAccess READ inputAccess CONSTANT)
    Q_PROPERTY(bool loginOn READ loginOn NOTIFY loginChanged)
    Q_PROPERTY(bool loginBlocked READ loginBlocked NOTIFY loginChanged)
    Q_PROPERTY(QString loginError READ loginError NOTIFY loginChanged)

public:
    struct Hooks
    {
        // Closes the window as its close button does.
        std::function<void()> finish;
        std::function<void()> openSettings;
        // The product's own addresses, handled in this process.
        std::function<void(const QUrl&)> openURL;
        // Runs the action once the window has stepped aside for the system's password prompt.
        std::function<void(std::function<void()>)> stepAside;
        std::function<void(const QString&)> copyText;
        // Whether the desktop shows a tray for the icon now; a tray is taken to be there without it.
        std::function<bool()> trayShown;
    };

    struct Services
    {
        AppModel& model;
        Platform& platform;
        Clock& clock;
        FlightRecorder& recorder;
        Notifications& notifications;
    };

    WelcomeView(Services services, InputAccessHelper helper, WelcomePage start, Hooks hooks,
        QObject* parent = nullptr);
    ~WelcomeView() override;

    WelcomePage page() const { return m_page; }
    void setPage(WelcomePage page);
    QString pageName() const { return rawValue(m_page); }
    QString pageTitle() const { return WelcomeSteps::title(m_page); }
    QString kicker() const { return WelcomeSteps::kicker(m_page); }
    QVariantList railRows() const;
    QVariantList footerButtons() const;
    static QStringList footerLabels() { return WelcomeSteps::footerLabels(); }
    QVariantMap texts() const;
    bool trayShown() const;
    QUrl mark() const;
    SavedToast* saved() { return &m_saved; }

    QString statusLine() const;
    bool needsAttention() const;
    QString found() const;
    QVariantList cards() const;
    bool checkAgainBelow() const;
    QString monitorsNote() const;
    bool checking() const;
    QString checkNote() const;

    bool granted() const { return m_granted; }
    bool asked() const { return m_access.asked(); }
    PermissionForm permissionForm() const { return m_access.form(m_granted); }
    QVariantMap permission() const { return m_access.formMap(m_granted); }
    QString commands() const { return m_access.commands(); }
    InputAccessRequest* inputAccess() { return &m_access; }
    const PermissionRecheck& recheck() const { return m_recheck; }

    LoginItem::Status loginStatus() const { return m_loginStatus; }
    bool loginOn() const { return m_loginStatus == LoginItem::Status::enabled; }
    bool loginBlocked() const { return m_loginStatus == LoginItem::Status::blockedBySystem; }
    QString loginError() const { return m_loginError.value_or(QString()); }

    // The window came on screen: reads the login item, refreshes the displays and starts the re-check.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    Q_INVOKABLE void goTo(const QString& page);
    // A footer button, by its WelcomeSteps::Action.
    Q_INVOKABLE void press(int action);
    // Reads the grant again; only a grant that arrived is announced.
    Q_INVOKABLE void refreshGrant();
    Q_INVOKABLE void askForInputAccess();
    Q_INVOKABLE void showCommands();
    Q_INVOKABLE void copyCommands();
    Q_INVOKABLE void quitAndReopen();
    Q_INVOKABLE void checkDisplaysAgain();
    // A slider moved: the value goes through the model's level queue, so the newest wins.
    Q_INVOKABLE void setLevel(const QString& key, const QString& level, double value);
    Q_INVOKABLE Lumivane::LevelSliderDrag* newSliderDrag();
    Q_INVOKABLE void setLoginItem(bool on);
    Q_INVOKABLE void openLink(const QString& url);
    // Inline Markdown as styled text.
    static QString linked(const QString& markdown);

Q_SIGNALS:
    void pageChanged();
    void displaysChanged();
    void permissionChanged();
    void loginChanged();
    void textsChanged();

private:
    AppModel& m_model;
    Platform& m_platform;
    Clock& m_clock;
    FlightRecorder& m_recorder;
    Notifications& m_notifications;
    const Hooks m_hooks;
    WelcomePage m_page;
    SavedToast m_saved;
    bool m_granted;
    DisplayCheck* const m_check;
    InputAccessRequest m_access;
    PermissionRecheck m_recheck;
    LoginItem::Status m_loginStatus = LoginItem::Status::disabled;
    std::optional<QString> m_loginError;
};

} // namespace Lumivane
