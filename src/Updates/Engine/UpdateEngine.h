#pragma once

#include "UpdateError.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace Lumivane {

class UpdateEngineDelegate;
class UpdateUserDriver;

// Reads the release feed, downloads, verifies, installs and relaunches; shows nothing itself (the user
// driver does) and asks the application through its delegate. Lives on the main thread.
class UpdateEngine
{
public:
    // Makes an engine that talks to this driver and delegate; both outlive it.
    using Maker = std::function<std::unique_ptr<UpdateEngine>(UpdateUserDriver&, UpdateEngineDelegate&)>;

    virtual ~UpdateEngine() = default;

    // Starts the engine (and its daily check when automatic checks are on); an error when it cannot
    // run in this copy. Called once.
    virtual std::optional<UpdateError> start() = 0;

    // Why this copy cannot replace itself (installed by the system or a package manager, not writable,
    // no feed configured); none when it can. Known before start().
    virtual std::optional<QString> whyNotServed() const = 0;

    // The engine's own settings, which it keeps.
    virtual bool automaticChecks() const = 0;
    virtual void setAutomaticChecks(bool on) = 0;
    virtual bool automaticDownloads() const = 0;
    virtual void setAutomaticDownloads(bool on) = 0;
    virtual std::optional<QDateTime> lastCheckDate() const = 0;

    // Reads the feed with nothing shown and nothing downloaded: the delegate hears found or not found,
    // then the end of the cycle.
    virtual void probe() = 0;
    // A check the person asked for, shown through the driver from start to relaunch.
    virtual void checkForUpdates() = 0;
    // The application is quitting: a downloaded update is offered to the delegate's installOnQuit,
    // and installed now when it declines.
    virtual void applicationWillQuit() = 0;
};

} // namespace Lumivane
