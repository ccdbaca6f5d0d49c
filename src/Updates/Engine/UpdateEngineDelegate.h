#pragma once

#include "UpdateError.h"
#include "UpdateItem.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace Lumivane {

// What the update engine asks of the application and tells it about a cycle. Called on the main thread.
class UpdateEngineDelegate
{
public:
    enum class CheckKind
    {
        // The person asked: the user driver shows it.
        userInitiated,
        // The engine's own scheduled check: the user driver sees only what it found.
        scheduled,
        // A probe for what the feed offers, with nothing shown and nothing downloaded.
        probe,
    };

    virtual ~UpdateEngineDelegate() = default;

    // The feed to read in place of the configured one, when the application names one. An empty string
    // is a feed named (and unreadable), not none.
    virtual std::optional<QString> feedAddress() = 0;
    // The item to offer among the feed's, in feed order; none: no update.
    virtual std::optional<UpdateItem> bestValidUpdate(const QList<UpdateItem>& items) = 0;
    virtual void didFindValidUpdate(const UpdateItem& item) = 0;
    virtual void didNotFindUpdate() = 0;
    virtual void willInstallUpdate(const UpdateItem& item) = 0;
    // The application quits with a downloaded update. True: the application keeps `installNow` and runs
    // it when it chooses (the engine then does not install at quit); false: the engine installs at quit.
    virtual bool installOnQuit(const UpdateItem& item, std::function<void()> installNow) = 0;
    // Every cycle ends here, with the error that ended it, if any.
    virtual void didFinishCycle(CheckKind kind, std::optional<UpdateError> error) = 0;
    // Called just before the engine quits the application to start the new copy.
    virtual void willRelaunch() = 0;
};

} // namespace Lumivane
