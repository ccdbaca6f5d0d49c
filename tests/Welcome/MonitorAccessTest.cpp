/*
 * Pins the words the walkthrough uses about monitor access. One test feeds lists of display rows
 * to MonitorAccess::note and compares the whole string, so the count, the singular or plural form
 * and the choice between causes are all fixed. The other checks the titles and bodies that depend
 * on no rows.
 */
#include "Welcome/MonitorAccess.h"

#include <QList>
#include <gtest/gtest.h>

using namespace Lumivane;

namespace {

// Fills only the two fields the cases vary; the rest of the row keeps its defaults.
DisplayRow row(Capability capability, bool builtIn = false)
{
    DisplayRow made;
    made.identity.isBuiltIn = builtIn;
    made.capability = std::move(capability);
    return made;
}

} // namespace

// The walkthrough says what the monitors found now need: the I2C access a new user lacks first, else
// that some do not answer, else nothing.
TEST(MonitorAccess, SaysWhatKeepsTheMonitorsFoundFromAnswering)
{
    // Shared tail of both no-access notes: the same sentence has to follow "1 monitor" and "2
    // monitors".
    const QString locked = QStringLiteral(
        " can't be opened: this user may not use their I2C buses yet. Add yourself to the i2c group and "
        "install the udev rule as the README shows, then log out and back in.");
    struct Case
    {
        const char* what;
        std::vector<DisplayRow> rows;
        QString note;
    };
    // Missing access outranks silence and is counted alone: two noAccess rows and one asleep give
    // "2 monitors", not 3. Without a noAccess row the silent ones are counted, so asleep plus
    // unreachable gives 2 and the built-in row is left out.
    const QList<Case> cases {
        { "nothing connected", {}, {} },
        { "all answer", { row(Capability::full()), row(Capability::writeOnly()) }, {} },
        // The built-in display needs no I2C access.
        { "built-in only", { row(Capability::builtIn(), true) }, {} },
        { "one may not be opened", { row(Capability::full()), row(Capability::noAccess()) },
            QStringLiteral("1 monitor") + locked },
        { "two may not be opened, one asleep",
            { row(Capability::noAccess()), row(Capability::noAccess()), row(Capability::asleep()) },
            QStringLiteral("2 monitors") + locked },
        { "one with DDC/CI off",
            { row(Capability::full()), row(Capability::ddcDisabled(QStringLiteral("Dell"), 0x10AC)) },
            QStringLiteral(
                "1 monitor is not answering yet. Try It, the next step, says why and what to do.") },
        { "two silent",
            { row(Capability::asleep()), row(Capability::unreachable(QStringLiteral("no reply"))),
                row(Capability::builtIn(), true) },
            QStringLiteral(
                "2 monitors are not answering yet. Try It, the next step, says why and what to do.") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MonitorAccess::note(c.rows), c.note) << c.what;
}

// No longer "needs no permission": the monitors' own access is named, and where it is set up.
TEST(MonitorAccess, TheMonitorsAccessIsNamed)
{
    EXPECT_EQ(MonitorAccess::accessTitle(), QStringLiteral("Access for the monitors and the keys."));
    EXPECT_EQ(MonitorAccess::accessBody(),
        QStringLiteral(
            "Monitors need their I2C buses opened to you once; the keyboard's own keys, in step 2."));
    EXPECT_EQ(MonitorAccess::needsTitle(), QStringLiteral("What Needs No Input Access"));
    // Only the key words are looked for here, so the rest of the body can be reworded without
    // touching this test.
    EXPECT_TRUE(MonitorAccess::monitorsBody().contains(QStringLiteral("I2C buses")));
    EXPECT_TRUE(MonitorAccess::monitorsBody().contains(QStringLiteral("README")));
}
