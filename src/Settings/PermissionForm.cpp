/*
 * Turns a snapshot of facts about input access into what the permission page shows; it keeps no
 * state and has no side effects, so equal facts give equal forms. The two local functions word the
 * helper's state, one for the button and one for the note, and of() joins them with how the last
 * run ended. A grant returns early with only the two granted marks set.
 */
#include "PermissionForm.h"

namespace Lumivane {

namespace {

// Whether a run is under way matters only for a ready helper; in the other states the label says
// why the button is off.
QString label(InputAccessHelper::State helper, bool running)
{
    switch (helper) {
    case InputAccessHelper::State::ready:
        return running ? QStringLiteral("Asking…") : QStringLiteral("Allow Input Access");
    case InputAccessHelper::State::noPkexec:
        return QStringLiteral("No pkexec Here");
    case InputAccessHelper::State::noHelper:
        return QStringLiteral("Helper Not Installed");
    case InputAccessHelper::State::notProtected:
        return QStringLiteral("Not a System Install");
    }
    return {};
}

// Each non-empty text points to the commands below, which are there because of() sets manual
// whenever the helper is not ready.
QString whyNotOffered(InputAccessHelper::State helper)
{
    switch (helper) {
    case InputAccessHelper::State::ready:
        return {};
    case InputAccessHelper::State::noPkexec:
        return QStringLiteral(
            "This system has no pkexec to ask for your password, so give the access by hand "
            "with the commands below.");
    case InputAccessHelper::State::noHelper:
        return QStringLiteral(
            "The helper that asks for your password is not installed with this copy, so give "
            "the access by hand with the commands below.");
    case InputAccessHelper::State::notProtected:
        return QStringLiteral(
            "This copy's helper sits where your own programs could change it, so it is never "
            "run as root. Give the access by hand with the commands below.");
    }
    return {};
}

} // namespace

PermissionForm PermissionForm::of(const Facts& facts)
{
    PermissionForm form;
    form.pillGranted = facts.granted;
    form.grantedLine = facts.granted;
    if (facts.granted)
        return form;
    const bool offered = facts.helper == InputAccessHelper::State::ready;
    form.buttons = true;
    form.allowEnabled = offered && !facts.running;
    form.allowLabel = label(facts.helper, facts.running);
    form.helperNote = whyNotOffered(facts.helper);
    const QString noticing = QStringLiteral("This window notices by itself, so leave it open.");
    form.note = offered
        ? QStringLiteral("Allow Input Access asks for your password once; Show Commands gives the "
                         "same steps to do by hand.\n")
            + noticing
        : noticing;
    form.stubborn = facts.asked;
    bool runFailed = false;
    // A new run hides the result of the one before, so an old failure does not stand beside
    // “Asking…”.
    if (facts.lastRun && !facts.running) {
        const InputAccessHelper::Result& run = *facts.lastRun;
        switch (run.outcome) {
        case InputAccessHelper::Outcome::done:
            break;
        // Closing the prompt does not count as a failure, so this note comes without a warning and
        // does not bring out the commands.
        case InputAccessHelper::Outcome::dismissed:
            form.runNote
                = QStringLiteral("The password prompt was closed. Press Allow Input Access to try again.");
            break;
        case InputAccessHelper::Outcome::refused:
            form.runNote
                = QStringLiteral("The system did not allow it. Ask whoever looks after this computer, or "
                                 "give the access by hand with the commands below.");
            runFailed = true;
            break;
        case InputAccessHelper::Outcome::failed:
            // Status 2 with no error output ends as “status 2.”, and with the output “x” as
            // “status 2: x”.
            form.runNote = QStringLiteral("The helper stopped with status ") + QString::number(run.exitCode)
                + (run.errorOutput.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + run.errorOutput);
            runFailed = true;
            break;
        case InputAccessHelper::Outcome::couldNotStart:
            form.runNote = QStringLiteral("pkexec could not be started.")
                + (run.errorOutput.isEmpty() ? QString() : QLatin1Char(' ') + run.errorOutput);
            runFailed = true;
            break;
        }
        form.runNoteWarns = runFailed;
    }
    // Has to come after the switch, which sets runFailed.
    form.manual = !offered || facts.commandsAsked || runFailed;
    return form;
}

} // namespace Lumivane
