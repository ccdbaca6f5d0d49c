/*
 * Holds the Settings panes' order and wording, worked out from the arguments and the platform's
 * words with nothing stored. Each lookup is a switch over the pane that falls through to an empty
 * result, and names that vary are filled into numbered markers. railNeighbour() walks the list
 * from railOrder(), so that list alone decides what comes next. A new pane needs an entry in the
 * list and a case in each switch.
 */
#include "SettingsPaneTexts.h"

#include "LumivaneCore/Branding.h"
#include "LumivaneCore/PlatformWords.h"
#include "SchedulesPane.h"

#include <algorithm>

namespace Lumivane::SettingsPaneTexts {

// Each pane may stand here only once: railNeighbour() finds the first match, so stepping on from a
// second copy would jump back.
QList<SettingsPane> railOrder()
{
    return { SettingsPane::general, SettingsPane::displays, SettingsPane::sound, SettingsPane::keys,
        SettingsPane::presets, SettingsPane::schedules, SettingsPane::log, SettingsPane::about };
}

// The instructions name some of these titles, such as Sound, General and Displays, so a new title
// has to be changed there too.
QString title(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::general:
        return QStringLiteral("General");
    case SettingsPane::displays:
        return QStringLiteral("Displays");
    case SettingsPane::sound:
        return QStringLiteral("Sound");
    case SettingsPane::keys:
        return QStringLiteral("Keys");
    case SettingsPane::presets:
        return QStringLiteral("Presets");
    case SettingsPane::schedules:
        return QStringLiteral("Schedules");
    case SettingsPane::log:
        return QStringLiteral("Activity Log");
    case SettingsPane::about:
        return QStringLiteral("About");
    }
    // Reached only by a value outside the cases above. With no default label, a compiler that
    // checks switches can point out a pane that was added to the enum but not here.
    return {};
}

// Gives the symbol's name and not a picture, so these strings are keys and not wording to polish.
QString symbol(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::general:
        return QStringLiteral("gearshape");
    case SettingsPane::displays:
        return QStringLiteral("display");
    case SettingsPane::sound:
        return QStringLiteral("speaker.wave.2");
    case SettingsPane::keys:
        return QStringLiteral("keyboard");
    case SettingsPane::presets:
        return QStringLiteral("square.grid.2x2");
    case SettingsPane::schedules:
        return QStringLiteral("clock");
    case SettingsPane::log:
        return QStringLiteral("list.bullet.rectangle");
    case SettingsPane::about:
        return QStringLiteral("info.circle");
    }
    return {};
}

// The marker means something else from case to case: the taskbar word for General, the computer
// for Sound, the product for the Activity Log.
QString summary(SettingsPane pane)
{
    const QString product = Branding::productName();
    switch (pane) {
    case SettingsPane::general:
        return QStringLiteral(
            "Set startup, appearance, %1 presence, the on-screen display, where windows open "
            "and the Activity Log's privacy.")
            .arg(PlatformWords::taskbar());
    case SettingsPane::displays:
        return QStringLiteral("Set each display's levels, and see why a control is unavailable.");
    case SettingsPane::sound:
        return QStringLiteral("Choose what %1 plays through and records from, and set each one's volume.")
            .arg(PlatformWords::thisComputer());
    case SettingsPane::keys:
        return QStringLiteral("Choose which display the brightness keys change, and how far a press moves.");
    case SettingsPane::presets:
        return QStringLiteral("Make, edit and order presets that set your displays and sound together.");
    case SettingsPane::schedules:
        return QStringLiteral("Apply a preset at a time of day, or around sunrise or sunset.");
    case SettingsPane::log:
        return QStringLiteral("What %1 changed, and when a monitor stopped answering.").arg(product);
    case SettingsPane::about:
        return QStringLiteral("Check for updates, open the website, and find your data.");
    }
    return {};
}

// Stops at the ends of the rail and does not wrap. The step may be negative or more than one: from
// Displays, at 1, a step of 2 leads to 3, which is Keys.
SettingsPane railNeighbour(SettingsPane pane, int step)
{
    const QList<SettingsPane> rail = railOrder();
    const qsizetype at = rail.indexOf(pane);
    // A pane that is not in the rail is its own neighbour. This also keeps an empty rail from the
    // clamp below, whose upper bound would be -1.
    if (at < 0)
        return pane;
    // About is last, at 7, so a step of 1 gives 8 and is held at 7. The type is spelled out
    // because std::clamp cannot deduce one from a qsizetype and an int.
    return rail.at(std::clamp<qsizetype>(at + step, 0, rail.size() - 1));
}

// The tray flag picks the wording in General and Presets and adds a line in Sound; the locale only
// shapes the sample time in Schedules. The other panes use neither.
QStringList instructions(SettingsPane pane, const QLocale& locale, bool tray)
{
    const QString product = Branding::productName();
    const QString computer = PlatformWords::thisComputer();
    const QString desktop = PlatformWords::desktop();
    switch (pane) {
    case SettingsPane::general:
        // The brackets around each choice are needed: without them arg() would apply to the second
        // wording alone, and the first would show its raw markers. Given two values, arg() fills
        // both in one pass, so a marker inside the first value is left alone. Markers start afresh
        // in each line: the first is the product in one and the desktop in the next. The 90 days
        // are plain text, not read from the settings, so a changed default has to be changed here
        // too.
        return {
            (tray ? QStringLiteral("Start %1 when I log in puts it in the tray each time you sign in to %2.")
                  : QStringLiteral("Start %1 when I log in starts it in the background each time you sign "
                                   "in to %2."))
                .arg(product, computer),
            QStringLiteral(
                "Appearance: Match Desktop follows %1's light or dark setting. Light or Dark keeps "
                "%2's windows, panel and on-screen display that way whatever %1 does.")
                .arg(desktop, product),
            (tray ? QStringLiteral("Show in the %1 and the app switcher puts %2 beside your other apps. "
                                   "Switched off, it lives in the tray alone.")
                  : QStringLiteral("Show in the %1 and the app switcher puts %2 beside your other apps. "
                                   "Switched off, it runs unseen, and starting it again opens Settings."))
                .arg(PlatformWords::taskbar(), product),
            QStringLiteral(
                "The on-screen display is the box %1 draws on the screen being changed. The slider "
                "sets how long it stays.")
                .arg(product),
            QStringLiteral("Windows: Remember last window positions opens each window where you left it, on "
                           "each display. Double-click the empty strip at the top of a window, just under "
                           "its title bar, to put "
                           "it back in the middle."),
            QStringLiteral(
                "Privacy of Your Log: Ask to unlock the Activity Log is on to start. Clearing it asks "
                "for %1 first. Keep the Activity Log for sets how long lines stay, 90 days to start.")
                .arg(PlatformWords::password()),
        };
    case SettingsPane::displays:
        // Control names such as Check Displays Again are typed out, so renaming a control means
        // changing its line.
        return {
            QStringLiteral("Drag a slider to set that display's brightness or contrast. Sound, including a "
                           "monitor's speakers, is under Sound."),
            QStringLiteral("A missing control says why it cannot be reached. Dim in software is a separate "
                           "choice, never a silent substitute."),
            QStringLiteral("Keep displays at the same brightness moves every display when one changes, a "
                           "change from %1's own controls included.")
                .arg(desktop),
            QStringLiteral("After reconnecting a display, Check Displays Again looks for it now."),
        };
    case SettingsPane::sound: {
        // The case needs its own braces, because a later case label may not jump into the scope of
        // an initialised variable.
        QStringList lines {
            QStringLiteral("Click an output to play through it; the one in use is lit. Each keeps its own "
                           "volume, and a monitor's is its own speakers."),
            QStringLiteral(
                "Input lists the microphones. Click one to record from it and set how loud it hears you."),
        };
        // Without a tray there is no panel to describe.
        if (tray)
            lines.append(QStringLiteral("The tray icon's panel shows the output in use with its slider, the "
                                        "others one line each, and Input folded."));
        return lines;
    }
    case SettingsPane::keys:
        // The first line quotes both choices word for word and goes out of date when either is
        // reworded.
        return {
            QStringLiteral("“The display my pointer is on” sends the brightness keys to whichever screen the "
                           "pointer is on; “One display I choose” always sends them to the same one."),
            QStringLiteral("The volume keys change a monitor's own speakers when %1 is playing through them, "
                           "and otherwise work as usual.")
                .arg(computer),
            QStringLiteral(
                "The keys need input access. Allow Input Access asks the system, and the pane notices by "
                "itself when it is on."),
        };
    case SettingsPane::presets:
        // The last line has two wordings, so there are three lines with or without a tray, unlike
        // Sound, where one drops out.
        return {
            QStringLiteral("New Preset starts from how your displays and sound are set now. Name it, pick a "
                           "symbol, and untick any level it should leave alone."),
            QStringLiteral("The sliders move your screens as you drag, so you see what it saves. Cancel puts "
                           "everything back. The arrows set its place in the panel."),
            tray ? QStringLiteral(
                "Apply, or press it in the tray icon's panel, to set everything it names at once.")
                 : QStringLiteral("Apply sets everything it names at once."),
        };
    case SettingsPane::schedules:
        // The sample time is 20 * 60, or 1200 minutes after midnight. It goes through the function
        // that labels the rows, so it is written the same way as the times in the list. Night is
        // only an example name and need not be among the user's presets.
        return {
            QStringLiteral("Pick Night under Apply, choose Around sunset under When, and press Add Schedule: "
                           "Night comes on at sunset every day."),
            QStringLiteral("Pick days to run it on those days only. With none picked it runs every day."),
            QStringLiteral(
                "A schedule sets its preset once when it comes due, not all evening: move a slider "
                "after %1 and your change stays until the next schedule. The switch beside a "
                "schedule pauses it without deleting it. One that came due while %2 slept runs "
                "when it wakes.")
                .arg(SchedulesPane::triggerLabel(Schedule::Trigger::time(20 * 60), locale), computer),
            QStringLiteral(
                "Sunrise and sunset need a latitude and longitude, typed under Sunrise And Sunset."),
        };
    case SettingsPane::log:
        // The percent signs in the sample survive arg(), which needs a number after the sign to
        // see a marker; here a space and a closing quotation mark follow. Keep digits from
        // standing right after them.
        return {
            QStringLiteral("Each line is something %1 changed or noticed, like “Vantage 27: brightness 40% → "
                           "70%”, or a monitor that stopped answering.")
                .arg(product),
            QStringLiteral("It opens with %1, and stays open for the time set under Privacy of Your Log, in "
                           "General, after you leave it; sleep or locking the screen locks it at once.")
                .arg(PlatformWords::password()),
            QStringLiteral("Today, 7 Days and 30 Days choose how far back the list goes. How long lines are "
                           "kept is set in General."),
            QStringLiteral("A monitor that stopped answering says why under its name in Displays."),
        };
    case SettingsPane::about:
        // The second line opens with the platform's phrase, which therefore has to read well at
        // the start of a sentence.
        return {
            QStringLiteral("Check Now reads the feed and shows its result here."),
            QStringLiteral("%1 reveals your settings and local activity log. The product and studio names "
                           "open their websites.")
                .arg(PlatformWords::showInFileManager()),
        };
    }
    return {};
}

// A link need not go both ways: General names Keys, but Keys does not name General. No pane names
// itself, and each has one or two.
QList<SettingsPane> related(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::general:
        return { SettingsPane::displays, SettingsPane::keys };
    case SettingsPane::displays:
        return { SettingsPane::sound, SettingsPane::keys };
    case SettingsPane::sound:
        return { SettingsPane::displays, SettingsPane::presets };
    case SettingsPane::keys:
        return { SettingsPane::displays, SettingsPane::sound };
    case SettingsPane::presets:
        // Presets and Schedules point at each other, since a schedule applies a preset.
        return { SettingsPane::schedules };
    case SettingsPane::schedules:
        return { SettingsPane::presets };
    case SettingsPane::log:
        return { SettingsPane::displays };
    case SettingsPane::about:
        return { SettingsPane::displays };
    }
    return {};
}

} // namespace Lumivane::SettingsPaneTexts
