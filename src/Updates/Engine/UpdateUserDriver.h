#pragma once

#include "UpdateError.h"
#include "UpdateItem.h"

#include <QByteArray>
#include <functional>

namespace Lumivane {

// Everything a person could see of an update cycle: the engine shows nothing itself and calls these on
// the main thread at each step. Every action handed over is run at most once; the engine waits for
// replies and acknowledgements.
class UpdateUserDriver
{
public:
    enum class Choice
    {
        install,
        dismiss,
    };

    struct State
    {
        enum class Stage
        {
            notDownloaded,
            downloaded,
            installing,
        };
        bool userInitiated = false;
        Stage stage = Stage::notDownloaded;
    };

    virtual ~UpdateUserDriver() = default;

    // Whether the engine may check by itself; answered with (automatic checks allowed, send a profile).
    virtual void permissionRequest(std::function<void(bool automaticChecks, bool sendProfile)> reply) = 0;
    virtual void userInitiatedCheck(std::function<void()> cancel) = 0;
    virtual void updateFound(const UpdateItem& item, State state, std::function<void(Choice)> reply) = 0;
    virtual void releaseNotesDownloaded(const QByteArray& data) = 0;
    virtual void releaseNotesFailed(const UpdateError& error) = 0;
    virtual void updateNotFound(const UpdateError& error, std::function<void()> acknowledge) = 0;
    virtual void updaterError(const UpdateError& error, std::function<void()> acknowledge) = 0;
    virtual void downloadStarted(std::function<void()> cancel) = 0;
    virtual void expectedContentLength(qint64 bytes) = 0;
    virtual void dataReceived(qint64 bytes) = 0;
    virtual void extractionStarted() = 0;
    virtual void extractionProgress(double fraction) = 0;
    virtual void readyToInstallAndRelaunch(std::function<void(Choice)> reply) = 0;
    virtual void installing(bool applicationTerminated, std::function<void()> retryTerminating) = 0;
    virtual void installedAndRelaunched(bool relaunched, std::function<void()> acknowledge) = 0;
    virtual void showUpdateInFocus() = 0;
    virtual void dismissUpdateInstallation() = 0;
};

} // namespace Lumivane
