#pragma once

#include "Settings/PaneModel.h"
#include "Settings/UpdateHooks.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace Lumivane {

class AppModel;
class SavedToast;

// The About pane: what the product is and which build runs, where the user's data lives, and how
// software updates stand. It reaches the update machinery only through its hooks; without hooks it has
// no update controls.
class AboutPane : public PaneModel
{
    Q_OBJECT
    Q_PROPERTY(QString productName READ productName CONSTANT)
    Q_PROPERTY(QString caption READ caption CONSTANT)
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT)
    Q_PROPERTY(QString privacyStatement READ privacyStatement NOTIFY privacyStatementChanged)
    Q_PROPERTY(QString siteLink READ siteLink CONSTANT)
    Q_PROPERTY(QString makerLink READ makerLink CONSTANT)
    Q_PROPERTY(QString supportFolder READ supportFolder CONSTANT)
    Q_PROPERTY(QString revealTitle READ revealTitle CONSTANT)
    Q_PROPERTY(QString unopenedCard READ unopenedCard NOTIFY unopenedChanged)
    Q_PROPERTY(QString unopenedNote READ unopenedNote NOTIFY unopenedChanged)
    Q_PROPERTY(QString unopened READ unopened NOTIFY unopenedChanged)
    Q_PROPERTY(bool hasUpdates READ hasUpdates CONSTANT)
    Q_PROPERTY(QString statusSymbol READ statusSymbol NOTIFY statusChanged)
    Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY statusChanged)
    Q_PROPERTY(QString statusSubtitle READ statusSubtitle NOTIFY statusChanged)
    Q_PROPERTY(bool checkNowEnabled READ checkNowEnabled NOTIFY statusChanged)
    Q_PROPERTY(QString offeredVersion READ offeredVersion NOTIFY statusChanged)
    Q_PROPERTY(QString offerTitle READ offerTitle NOTIFY statusChanged)
    Q_PROPERTY(bool installEnabled READ installEnabled NOTIFY statusChanged)
    Q_PROPERTY(bool cannotUpdate READ cannotUpdate NOTIFY statusChanged)
    Q_PROPERTY(QString cannotUpdateNote READ cannotUpdateNote CONSTANT)
    Q_PROPERTY(bool automaticChecks READ automaticChecks NOTIFY switchesChanged)
    Q_PROPERTY(bool automaticDownloads READ automaticDownloads NOTIFY switchesChanged)
    Q_PROPERTY(bool automaticInstalls READ automaticInstalls NOTIFY switchesChanged)
    Q_PROPERTY(bool checksSwitchEnabled READ checksSwitchEnabled NOTIFY switchesChanged)
    Q_PROPERTY(bool downloadsSwitchEnabled READ downloadsSwitchEnabled NOTIFY switchesChanged)
    Q_PROPERTY(bool installsSwitchEnabled READ installsSwitchEnabled NOTIFY switchesChanged)

public:
    // What the pane uses besides the model and the toast; tests pass their own.
    struct Services
    {
        // The update hooks; the application's own by default.
        std::optional<UpdateHooks> hooks;
        // The user's home folder, shown as "~".
        QString home;
        std::function<QDateTime()> now;
        QLocale locale;
        // Opens a web address in the user's browser; calls `failed` when nothing took it.
        std::function<void(const QUrl&, std::function<void()> failed)> openUrl;
        // Shows a folder in the file manager; calls `failed` when nothing showed it.
        std::function<void(const QString&, std::function<void()> failed)> reveal;
    };

    // With the application's hooks, the user's home folder, the wall clock, the user's locale, the
    // desktop's browser and the file manager.
    AboutPane(AppModel& model, SavedToast& toast, QObject* parent = nullptr);
    AboutPane(AppModel& model, SavedToast& toast, Services services, QObject* parent = nullptr);

    // The hooks' switches, read afresh each time the pane comes on screen.
    void appear() override;

    QString productName() const;
    QString caption() const;
    QString versionLine() const;
    QString privacyStatement() const;
    QString siteLink() const;
    QString makerLink() const;
    QString supportFolder() const { return m_supportFolder; }
    QString revealTitle() const;
    // What the last press of a link or a Show button could not open: the card that shows the answer
    // ("product", "data" or "updates"), a sentence, and the address or path as the user can copy it.
    // All empty after a press that opened.
    QString unopenedCard() const { return m_unopened.card; }
    QString unopenedNote() const { return m_unopened.note; }
    QString unopened() const { return m_unopened.target; }
    // The answer for a page or the support folder that something else could not open (the panel's and
    // the tray's commands), shown here where the address can be copied.
    void showUnopenedPage(const QUrl& address);
    void showUnopenedFolder();

    bool hasUpdates() const { return m_services.hooks.has_value(); }
    QString statusSymbol() const;
    QString statusTitle() const;
    QString statusSubtitle() const;
    bool checkNowEnabled() const;
    // The version on offer, without a "v"; empty when none is.
    QString offeredVersion() const;
    QString offerTitle() const;
    bool installEnabled() const;
    bool cannotUpdate() const;
    QString cannotUpdateNote() const;

    bool automaticChecks() const { return m_automaticChecks; }
    bool automaticDownloads() const { return m_automaticDownloads; }
    bool automaticInstalls() const { return m_automaticInstalls; }
    // A copy that cannot update itself takes none of them. Each switch needs the ones above it; turning
    // one off leaves the ones below as they are.
    bool checksSwitchEnabled() const { return !cannotUpdate(); }
    bool downloadsSwitchEnabled() const { return checksSwitchEnabled() && m_automaticChecks; }
    bool installsSwitchEnabled() const { return downloadsSwitchEnabled() && m_automaticDownloads; }

    Q_INVOKABLE void openSite();
    Q_INVOKABLE void openMaker();
    Q_INVOKABLE void revealSupportFolder();
    Q_INVOKABLE void checkNow() const;
    Q_INVOKABLE void openReleaseNotes();
    Q_INVOKABLE void install() const;
    Q_INVOKABLE void setAutomaticChecks(bool on);
    Q_INVOKABLE void setAutomaticDownloads(bool on);
    Q_INVOKABLE void setAutomaticInstalls(bool on);

    // `path` with `home` written "~", only where home is a whole leading part of it.
    static QString abbreviatedHome(const QString& path, const QString& home);
    // The release notes of `version` on the product's site.
    static QUrl releaseNotesURL(const QString& version);

Q_SIGNALS:
    void privacyStatementChanged();
    void unopenedChanged();
    void statusChanged();
    void switchesChanged();

private:
    struct Unopened
    {
        QString card;
        QString note;
        QString target;

        friend bool operator==(const Unopened&, const Unopened&) = default;
    };

    bool settledUpToDate() const;
    void openPage(const QUrl& address, const QString& card);
    void setUnopened(Unopened unopened);
    static Unopened unopenedPage(const QUrl& address, const QString& card);
    // Sets one switch and hands it to its hook; a disabled switch keeps its value.
    void changeSwitch(bool enabled, bool& state, bool on, const std::function<void(bool)>& setter);

    AppModel& m_model;
    SavedToast& m_toast;
    Services m_services;
    QString m_supportFolder;
    Unopened m_unopened;
    bool m_reportSending;
    // Only shown for the moment before the hooks are read.
    bool m_automaticChecks = true;
    bool m_automaticDownloads = false;
    bool m_automaticInstalls = false;
};

} // namespace Lumivane
