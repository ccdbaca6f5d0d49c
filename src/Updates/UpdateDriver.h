#pragma once

#include "Engine/UpdateUserDriver.h"
#include "UpdateSession.h"

#include <QMap>
#include <QObject>
#include <QRect>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace Lumivane {

class UpdateAutoInstall;

// The updater's face: answers every step the engine reports, fills the update window's session and keeps
// the engine's reply, cancel and acknowledge actions until a button answers them (each runs at most
// once). A cycle nobody asked for shows nothing: a downloaded update goes to the idle installer or is
// declined. Main thread.
class UpdateDriver final : public QObject, public UpdateUserDriver
{
    Q_OBJECT

public:
    // The update window, made by its first show.
    struct Window
    {
        std::function<void()> show;
        std::function<void()> hide;
        std::function<bool()> visible;
    };
    struct Services
    {
        Window window {};
        std::function<void(const QString& event, const QMap<QString, QString>& fields)> record {};
        // Runs an action after a delay on the main thread; a single-shot timer by default.
        std::function<void(std::chrono::milliseconds, std::function<void()>)> later {};
        // The test feed asks for the install to be pressed by itself.
        bool testInstall = false;
    };

    UpdateDriver(UpdateAutoInstall& autoInstall, Services services, QObject* parent = nullptr);

    UpdateSession& session() { return m_session; }
    bool personAsked() const { return m_personAsked; }
    bool installChosen() const { return m_installChosen; }

    // Set by the controller: whether a downloaded update may install by itself, and the Install action.
    void setInstallsAutomatically(std::function<bool()> predicate)
    {
        m_installsAutomatically = std::move(predicate);
    }
    void setRetry(std::function<void()> retry) { m_retry = std::move(retry); }
    // The window for its window: made on first use.
    void setWindow(Window window) { m_services.window = std::move(window); }

    // The window at a stage word without an engine, for review; notes from an HTML file when given.
    void preview(const QString& stage, const std::optional<QString>& notesFile);

    // The window's close box, by stage; the window never closes by itself (the callbacks hide it).
    bool windowShouldClose();

    // The window's frame kept inside the screen's available area (top-left origin): never taller than
    // it, never narrowed; a wider window keeps its right edge on the area's.
    static QRect fitOnScreen(QRect frame, QRect available);

    void permissionRequest(std::function<void(bool automaticChecks, bool sendProfile)> reply) override;
    void userInitiatedCheck(std::function<void()> cancel) override;
    void updateFound(const UpdateItem& item, State state, std::function<void(Choice)> reply) override;
    void releaseNotesDownloaded(const QByteArray& data) override;
    void releaseNotesFailed(const UpdateError& error) override;
    void updateNotFound(const UpdateError& error, std::function<void()> acknowledge) override;
    void updaterError(const UpdateError& error, std::function<void()> acknowledge) override;
    void downloadStarted(std::function<void()> cancel) override;
    void expectedContentLength(qint64 bytes) override;
    void dataReceived(qint64 bytes) override;
    void extractionStarted() override;
    void extractionProgress(double fraction) override;
    void readyToInstallAndRelaunch(std::function<void(Choice)> reply) override;
    void installing(bool applicationTerminated, std::function<void()> retryTerminating) override;
    void installedAndRelaunched(bool relaunched, std::function<void()> acknowledge) override;
    void showUpdateInFocus() override;
    void dismissUpdateInstallation() override;

private:
    void show();
    void hide();
    void chooseInstall();
    void answerFound(Choice choice);
    void record(const QString& event, const QMap<QString, QString>& fields) const;
    void connectSession();

    UpdateAutoInstall& m_autoInstall;
    Services m_services;
    UpdateSession m_session;
    std::function<void(Choice)> m_foundReply;
    std::function<void()> m_cancel;
    std::function<void()> m_acknowledge;
    bool m_installChosen = false;
    std::function<void()> m_retry = [] {};
    std::function<bool()> m_installsAutomatically = [] { return false; };
    bool m_personAsked = false;
};

} // namespace Lumivane
