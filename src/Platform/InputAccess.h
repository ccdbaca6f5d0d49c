#pragma once

#include <QUrl>

namespace Lumivane {

// The right to watch and pass on keyboard events, which the brightness, volume and dark-mode keys need.
class InputAccess
{
public:
    struct Reset
    {
        enum class Outcome
        {
            // The system keeps no per-application record of the right, so there is nothing to reset.
            NothingKept,
            Finished,
            CouldNotStart,
        };
        Outcome outcome = Outcome::NothingKept;
        int exitStatus = 0;
    };

    virtual ~InputAccess() = default;

    virtual bool isGranted() const = 0;
    // Clears a record of an earlier grant that no longer matches this application; blocks while the
    // system's tool runs.
    virtual Reset resetStaleRecord() = 0;
    // Shows the system's request for the right when it is not granted.
    virtual void prompt() = 0;
    // What to open to show the user how to give the right; empty when there is nothing to show.
    virtual QUrl settingsUrl() const = 0;
    // Opens the address with the desktop's handler for it; false when that could not be started.
    virtual bool open(const QUrl& url) = 0;
    // Tells the user where to find what gives the right, when nothing could be opened to show it.
    virtual void showWhereToGrant() = 0;
};

} // namespace Lumivane
