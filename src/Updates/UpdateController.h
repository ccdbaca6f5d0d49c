#pragma once

#include "Engine/UpdateEngine.h"
#include "Engine/UpdateEngineDelegate.h"
#include "LumivaneCore/UpdateStatus.h"
#include "Settings/UpdateHooks.h"
#include "UpdateAutoInstall.h"
#include "UpdateDriver.h"

#include <QMap>
#include <QObject>
#include <QSettings>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace Lumivane {

// Owns the updater: decides whether it runs in this copy, starts it once, answers its delegate calls and
// keeps the update status the menu and the About pane show. Offers a quiet check and the Install action.
// Main thread.
class UpdateController final : public QObject, public UpdateEngineDelegate
{
    Q_OBJECT

public:
    // What the running copy knows about itself.
    struct Environment
    {
        // "LUMIVANE_UPDATE_TEST_FEED" as it stands; set even when empty.
        std::optional<QString> testFeed;
        // "LUMIVANE_UPDATE_TEST_INSTALL" is "1".
        bool testInstallVariable = false;
        // The product's configured feed; none when it ships without one.
        std::optional<QString> feedURL;
        QString bundleIdentifier;
        // The running build number, "0" when the build has none.
        QString installedVersion;
        // The running system's version, held against an item's bounds.
        QString systemVersion;

        // The process's environment and build.
        static Environment current();
    };

    struct Services
    {
        UpdateEngine::Maker maker {};
        Environment environment;
        // The application's preferences: the install switch and an install held at quit.
        QSettings* preferences = nullptr;
        std::function<void(const QString& event, const QMap<QString, QString>& fields)> record {};
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
        // Runs an action after a delay on the main thread; a single-shot timer by default.
        std::function<void(std::chrono::milliseconds, std::function<void()>)> later {};
        // Notes the open Settings pane just before a relaunch.
        std::function<void()> rememberSettings {};
        // The update window; the tests' own or none.
        UpdateDriver::Window window {};
        UpdateAutoInstall::Services autoInstall {};
    };

    static constexpr std::chrono::milliseconds launchReadDelay { 3000 };
    static constexpr std::chrono::milliseconds testInstallDelay { 1500 };

    UpdateController(Services services, QObject* parent = nullptr);
    ~UpdateController() override;

    const UpdateStatus& status() const { return m_status; }
    void setOnChange(std::function<void(const UpdateStatus&)> onChange) { m_onChange = std::move(onChange); }
    UpdateDriver& driver() { return *m_driver; }
    UpdateAutoInstall& autoInstall() { return *m_autoInstall; }
    bool started() const { return m_engine != nullptr; }
    bool served() const;
    // Why this copy cannot update itself; none when it can or no engine says.
    std::optional<QString> whyNotServed() const;
    bool hasHeldInstall() const { return bool(m_heldInstall); }

    // The test feed is set and asks for an install at launch.
    bool testInstallsAtLaunch() const;

    void start();
    void checkQuietly();
    void install();
    void readFeedQuietlyAfterLaunch();
    // The engine is told the application quits (a downloaded update may be offered to installOnQuit).
    void applicationWillQuit();

    // The About pane's bridge to this controller.
    UpdateHooks hooks();

    // The newest item within its system bounds and newer than `installed`; the first of equals.
    static std::optional<UpdateItem> bestValidUpdate(
        const QList<UpdateItem>& items, const QString& installed, const QString& system);

    std::optional<QString> feedAddress() override;
    std::optional<UpdateItem> bestValidUpdate(const QList<UpdateItem>& items) override;
    void didFindValidUpdate(const UpdateItem& item) override;
    void didNotFindUpdate() override;
    void willInstallUpdate(const UpdateItem& item) override;
    bool installOnQuit(const UpdateItem& item, std::function<void()> installNow) override;
    void didFinishCycle(CheckKind kind, std::optional<UpdateError> error) override;
    void willRelaunch() override;

    // The preferences key of an install held at quit, offered again at the next launch.
    static QString heldVersionKey();

private:
    template<typename Edit>
    void edit(Edit change);
    void record(const QString& event, const QMap<QString, QString>& fields = {}) const;
    bool installSwitch() const;
    std::optional<QString> heldVersion() const;
    void setHeldVersion(const std::optional<QString>& version);
    template<typename F>
    void soon(F work);

    Services m_services;
    std::unique_ptr<UpdateAutoInstall> m_autoInstall;
    std::unique_ptr<UpdateDriver> m_driver;
    std::unique_ptr<UpdateEngine> m_engine;
    UpdateStatus m_status;
    std::function<void(const UpdateStatus&)> m_onChange;
    std::function<void()> m_heldInstall;
};

} // namespace Lumivane
