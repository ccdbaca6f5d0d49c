#pragma once

#include "Engine/UpdateEngine.h"
#include "Engine/UpdateEngineDelegate.h"
#include "Engine/UpdateItem.h"
#include "Engine/UpdateUserDriver.h"

#include <QList>
#include <QObject>
#include <chrono>
#include <optional>

namespace Lumivane {

// An update engine that plays scripted cycles in the order the engine interface documents, with no
// network and no install: for tests, the window's previews and the simulated platform. Each step runs a
// moment after the one before (queued when the step time is zero), so the window can be watched.
class SimulatedUpdateEngine final : public QObject, public UpdateEngine
{
    Q_OBJECT

public:
    using CheckKind = UpdateEngineDelegate::CheckKind;

    struct Script
    {
        // The feed's items; the delegate picks among them.
        QList<UpdateItem> items;
        // Ends every read of the feed when set (1000, 1002, ...).
        std::optional<UpdateError> feedError;
        // Ends the download when set.
        std::optional<UpdateError> downloadError;
        std::optional<UpdateError> startError;
        std::optional<QString> whyNotServed;
        // The offered update was already downloaded by an earlier cycle.
        bool downloaded = false;
        // The release notes page, as the engine would download it; empty: the download fails.
        QByteArray notes;
        qint64 archiveBytes = 12'800'000;
        int chunks = 8;
        bool automaticChecks = true;
        bool automaticDownloads = true;
        std::optional<QDateTime> lastCheck;
        std::chrono::milliseconds step { 0 };

        // The simulated platform's: one newer version with notes, found after a short wait.
        static Script sample();
    };

    SimulatedUpdateEngine(
        UpdateUserDriver& driver, UpdateEngineDelegate& delegate, Script script, QObject* parent = nullptr);

    // A maker for the controller.
    static Maker maker(Script script);

    std::optional<UpdateError> start() override;
    std::optional<QString> whyNotServed() const override { return m_script.whyNotServed; }
    bool automaticChecks() const override { return m_script.automaticChecks; }
    void setAutomaticChecks(bool on) override { m_script.automaticChecks = on; }
    bool automaticDownloads() const override { return m_script.automaticDownloads; }
    void setAutomaticDownloads(bool on) override { m_script.automaticDownloads = on; }
    std::optional<QDateTime> lastCheckDate() const override { return m_script.lastCheck; }
    void probe() override;
    void checkForUpdates() override;
    void applicationWillQuit() override;

    // The engine's own daily check: a found update, downloaded when automatic downloads are on, goes to
    // the driver as a cycle nobody asked for.
    void scheduledCheck();

    Script& script() { return m_script; }
    // Cycles the engine ended, in order, with their errors' codes (0: none).
    QList<int> endedCycles() const { return m_ended; }
    // The install ran (by a reply or an install action).
    int installs() const { return m_installs; }

private:
    template<typename F>
    void next(F step);
    void endCycle(CheckKind kind, std::optional<UpdateError> error);
    void download(const UpdateItem& item, CheckKind kind);
    void readyToInstall(const UpdateItem& item, CheckKind kind);
    void installNow(const UpdateItem& item, CheckKind kind);

    UpdateUserDriver& m_driver;
    UpdateEngineDelegate& m_delegate;
    Script m_script;
    QList<int> m_ended;
    int m_installs = 0;
    // Bumped by a cancel: steps of a cancelled cycle do nothing.
    int m_cycle = 0;
};

} // namespace Lumivane
