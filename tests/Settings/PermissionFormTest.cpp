/*
 * Checks how facts about input access become what the permission form shows. A test fills a
 * PermissionForm::Facts, passes it to PermissionForm::of and compares the fields of the form that
 * comes back, so no widget is built and no helper is run. The facts cover the grant, the helper's
 * state, whether a run is going on and how the last one ended. A fact that a test leaves unset
 * keeps its default, and several expectations rest on those defaults.
 */
#include "Settings/PermissionForm.h"

#include <gtest/gtest.h>

namespace Lumivane {
namespace {

using State = InputAccessHelper::State;
using Outcome = InputAccessHelper::Outcome;

// Once access is granted, the other facts no longer matter: the granted row with noPkexec expects
// the same as the two with ready. Without the grant, the helper's state decides between an enabled
// button and the manual commands.
TEST(PermissionFormTest, GrantedAskedAndHelperDecideWhatShows)
{
    // Rows fill this by position, so the order of the members has to match the table: three facts
    // first, then what the form should show.
    struct Case
    {
        bool granted;
        bool asked;
        State helper;
        bool buttons;
        bool allowEnabled;
        QString allowLabel;
        bool helperNote;
        bool stubborn;
        bool manual;
    };
    // Having asked before changes only stubborn, and only without the grant. For instance,
    // notProtected has manual true whether asked is false or true.
    const Case cases[] = {
        { true, false, State::ready, false, false, {}, false, false, false },
        { true, true, State::ready, false, false, {}, false, false, false },
        { true, false, State::noPkexec, false, false, {}, false, false, false },
        { false, false, State::ready, true, true, "Allow Input Access", false, false, false },
        { false, true, State::ready, true, true, "Allow Input Access", false, true, false },
        { false, false, State::noPkexec, true, false, "No pkexec Here", true, false, true },
        { false, false, State::noHelper, true, false, "Helper Not Installed", true, false, true },
        { false, false, State::notProtected, true, false, "Not a System Install", true, false, true },
        { false, true, State::notProtected, true, false, "Not a System Install", true, true, true },
    };
    for (const Case& c : cases) {
        PermissionForm::Facts facts;
        facts.granted = c.granted;
        facts.asked = c.asked;
        facts.helper = c.helper;
        const PermissionForm form = PermissionForm::of(facts);
        // Expectations don't stop the loop, so the label tells which row a failure came from.
        const std::string label = "granted " + std::to_string(c.granted) + ", asked "
            + std::to_string(c.asked) + ", helper " + std::to_string(int(c.helper));
        EXPECT_EQ(form.pillGranted, c.granted) << label;
        EXPECT_EQ(form.grantedLine, c.granted) << label;
        EXPECT_EQ(form.buttons, c.buttons) << label;
        EXPECT_EQ(form.allowEnabled, c.allowEnabled) << label;
        EXPECT_EQ(form.allowLabel, c.allowLabel) << label;
        EXPECT_EQ(!form.helperNote.isEmpty(), c.helperNote) << label;
        EXPECT_EQ(form.stubborn, c.stubborn) << label;
        EXPECT_EQ(form.manual, c.manual) << label;
        // The note names the password prompt only where the helper is offered.
        EXPECT_EQ(form.note.contains(QStringLiteral("asks for your password")), c.allowEnabled) << label;
        // This sentence goes with the buttons, not with allowEnabled: a form whose allow button is
        // disabled still ends with it.
        EXPECT_EQ(
            form.note.endsWith(QStringLiteral("This window notices by itself, so leave it open.")), c.buttons)
            << label;
    }
}

TEST(PermissionFormTest, HowTheLastRunEndedIsShown)
{
    struct Case
    {
        Outcome outcome;
        int exitCode;
        QString errorOutput;
        QString note;
        bool warns;
        bool manual;
    };
    // A closed prompt is the one unsuccessful end that neither warns nor brings up the commands.
    // For failed, status and error output are joined: 3 and "udevadm: not found" give "The helper
    // stopped with status 3: udevadm: not found".
    const Case cases[] = {
        { Outcome::done, 0, {}, {}, false, false },
        { Outcome::dismissed, 126, {},
            "The password prompt was closed. Press Allow Input Access to try again.", false, false },
        { Outcome::refused, 127, {},
            "The system did not allow it. Ask whoever looks after this computer, or give the access by hand "
            "with "
            "the commands below.",
            true, true },
        { Outcome::failed, 3, "udevadm: not found", "The helper stopped with status 3: udevadm: not found",
            true, true },
        { Outcome::couldNotStart, 0, {}, "pkexec could not be started.", true, true },
    };
    for (const Case& c : cases) {
        PermissionForm::Facts facts;
        facts.asked = true;
        facts.lastRun = InputAccessHelper::Result { c.outcome, c.exitCode, c.errorOutput };
        const PermissionForm form = PermissionForm::of(facts);
        EXPECT_EQ(form.runNote, c.note) << int(c.outcome);
        EXPECT_EQ(form.runNoteWarns, c.warns) << int(c.outcome);
        EXPECT_EQ(form.manual, c.manual) << int(c.outcome);
        EXPECT_TRUE(form.allowEnabled);
    }
    // While it runs, the button waits and says so.
    PermissionForm::Facts facts;
    facts.asked = true;
    facts.running = true;
    const PermissionForm running = PermissionForm::of(facts);
    EXPECT_FALSE(running.allowEnabled);
    EXPECT_EQ(running.allowLabel, QStringLiteral("Asking…"));
    // Asking for the commands shows them with the helper ready.
    facts.running = false;
    // With no failed run and a usable helper, this flag alone has to turn manual on.
    facts.commandsAsked = true;
    EXPECT_TRUE(PermissionForm::of(facts).manual);
}

TEST(PermissionFormTest, ANewRunHidesHowTheLastOneEnded)
{
    for (const Outcome outcome :
        { Outcome::dismissed, Outcome::refused, Outcome::failed, Outcome::couldNotStart }) {
        SCOPED_TRACE(int(outcome));
        PermissionForm::Facts facts;
        facts.asked = true;
        facts.running = true;
        // The ended run is filled in on purpose: if it leaked through, failed would show status
        // 127 and "no", and three of the four outcomes would warn.
        facts.lastRun = InputAccessHelper::Result { outcome, 127, QStringLiteral("no") };
        const PermissionForm form = PermissionForm::of(facts);
        EXPECT_EQ(form.runNote, QString());
        EXPECT_FALSE(form.runNoteWarns);
        EXPECT_FALSE(form.manual);
        EXPECT_EQ(form.allowLabel, QStringLiteral("Asking…"));
        EXPECT_FALSE(form.allowEnabled);
    }
}

} // namespace
} // namespace Lumivane
