#pragma once

#include "InputAccessHelper.h"

#include <QString>
#include <optional>

namespace Lumivane {

// What the permission page shows, from the grant, whether the user asked for it, the helper's state,
// whether the user asked for the commands and how the last run of the helper ended.
struct PermissionForm
{
    bool pillGranted = false;
    // "The keys reach your monitors."
    bool grantedLine = false;
    // Allow Input Access and Show Commands, with the two-line note.
    bool buttons = false;
    bool allowEnabled = false;
    QString allowLabel;
    // Why the helper is not offered; empty when it is.
    QString helperNote;
    // Under the buttons: what they do, and that the page notices the grant by itself.
    QString note;
    // The block for a grant that does not take.
    bool stubborn = false;
    // The commands to give the access by hand.
    bool manual = false;
    // How the last run ended, when the user should know; `warn` when it is a failure.
    QString runNote;
    bool runNoteWarns = false;

    friend bool operator==(const PermissionForm&, const PermissionForm&) = default;

    struct Facts
    {
        bool granted = false;
        bool asked = false;
        InputAccessHelper::State helper = InputAccessHelper::State::ready;
        bool commandsAsked = false;
        // While the helper runs.
        bool running = false;
        std::optional<InputAccessHelper::Result> lastRun;
    };

    static PermissionForm of(const Facts& facts);
};

} // namespace Lumivane
