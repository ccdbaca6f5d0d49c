/*
 * Pins the exact wording shown about the tray, once for a desktop that has one and once for a
 * desktop that has none. A table pairs a text function with its two expected strings, and one loop
 * calls the function with true and then with false. The result for false is also searched for
 * phrases that would point at an icon that is not there. The quit note takes no flag, so it is
 * checked once, after the loop.
 */
#include "LumivaneCore/TrayWords.h"

#include <QList>
#include <functional>
#include <gtest/gtest.h>

using namespace Lumivane;

// With a tray the words lead to its icon; without one they name what is there instead, and never
// send the user to a tray.
TEST(TrayWords, NameWhatThisDesktopShows)
{
    struct Case
    {
        const char* what;
        // Holds the function, not its result, so that the loop can call one entry with both flags.
        std::function<QString(bool)> text;
        QString withTray;
        QString withoutTray;
    };
    // Adjacent literals join without a separator, so a piece that runs on must end in its own
    // space.
    const QList<Case> cases {
        { "sliders", TrayWords::slidersBody,
            "Open Lumivane from its icon in the tray and drag one. Its presets set every display and this "
            "computer's sound in one click; make your own in Settings, Presets.",
            "Start Lumivane again for its Settings and drag one under Displays. Its presets set every "
            "display "
            "and this computer's sound in one click; make your own in Settings, Presets." },
        { "where it lives", TrayWords::whereItLivesCaption,
            "Lumivane lives in the tray. Its taskbar entry opens Settings, and you can hide it there.",
            "This desktop shows no tray, so Lumivane runs without an icon. Starting it again opens "
            "Settings." },
        { "how to reach it", TrayWords::whereItLivesBody,
            "Click it for the sliders. It also opens [Settings](lumivane://settings/general), and this "
            "walkthrough under [Welcome & Permissions](lumivane://welcome/welcome).",
            "A notification says so soon after it starts. Settings has the sliders under "
            "[Displays](lumivane://settings/displays) and Quit under [General](lumivane://settings/general); "
            "Ctrl+Q there quits too." },
        { "starting up", TrayWords::startingUpCaption,
            "It lives in the tray, so most people start it at login.",
            "It runs in the background, so most people start it at login." },
        { "taskbar entry", TrayWords::presenceCaption, "The tray icon stays either way.",
            "This desktop shows no tray: start Lumivane again to open Settings." },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text(true), c.withTray) << c.what;
        EXPECT_EQ(c.text(false), c.withoutTray) << c.what;
        // The comparison above fails when the code's words change; these two searches also fail
        // when the table is reworded to match and the new text mentions the tray.
        EXPECT_FALSE(c.text(false).contains(QStringLiteral("in the tray"))) << c.what;
        EXPECT_FALSE(c.text(false).contains(QStringLiteral("Click it"))) << c.what;
    }
    EXPECT_EQ(TrayWords::quitNote(),
        QStringLiteral("Lumivane runs on when its windows close. Quit ends it, as Ctrl+Q does."));
}
