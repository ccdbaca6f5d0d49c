/*
 * Pins down the shell commands that InputAccessRequest offers for installing the key helper and
 * its udev rule by hand. One test gives continued() command text with a width and compares where
 * the lines break; the other gives commandsFor() a helper and a rule, each with a flag saying
 * whether only root can change it, and compares the whole list of commands. Both undo the wrapping
 * with joined(), so a command spread over several lines is compared as the one the shell runs. The
 * tests run none of the commands, and since the comparison is exact, a change of wording, order or
 * quoting fails here.
 */
#include "LumivaneCore/AccessibilityGrant.h"
#include "Platform/KeyHelperInstall.h"
#include "Settings/InputAccessRequest.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Lumivane;

namespace {

// The lines as the shell reads them: continuations joined.
QString joined(QString commands)
{
    // Undoes only the exact break continued() writes: space, backslash, newline, four spaces. With
    // another indent the break stays in the text and the comparison fails.
    return commands.replace(QStringLiteral(" \\\n    "), QStringLiteral(" "));
}

} // namespace

TEST(InputAccessCommandsTest, LongLinesBreakOnlyBetweenArguments)
{
    struct Case
    {
        const char* name;
        QString commands;
        // The width to wrap at. In the first case the longer line has 29 characters and fits into
        // 30. In the quoted case `sudo cp` and the 41 characters of the quoted path pass 40, so
        // the break comes before the quote, not at the space inside it.
        int columns;
        QString expected;
    };
    const std::vector<Case> cases {
        { "short lines stay", QStringLiteral("sudo modprobe uinput\nsudo udevadm control --reload"), 30,
            QStringLiteral("sudo modprobe uinput\nsudo udevadm control --reload") },
        { "a long line goes on at its arguments",
            QStringLiteral("sudo install -o root -g lumivane-input -m 2755 /usr/libexec/lumivane-key-helper "
                           "/usr/local/libexec/lumivane/lumivane-key-helper\nsudo modprobe uinput"),
            60,
            QStringLiteral("sudo install -o root -g lumivane-input -m 2755 \\\n"
                           "    /usr/libexec/lumivane-key-helper \\\n"
                           "    /usr/local/libexec/lumivane/lumivane-key-helper\n"
                           "sudo modprobe uinput") },
        { "an argument longer than a line keeps one of its own",
            QStringLiteral("sudo cp /a/very/long/folder/name/70-lumivane-input.rules /etc"), 20,
            QStringLiteral("sudo cp \\\n    /a/very/long/folder/name/70-lumivane-input.rules \\\n    /etc") },
        { "a comment stays one line, since a continuation would end it",
            QStringLiteral("# Go on only if that is what you mean to install:\nsudo modprobe uinput"), 20,
            QStringLiteral("# Go on only if that is what you mean to install:\nsudo modprobe uinput") },
        { "a quoted argument stays whole",
            QStringLiteral("sudo cp '/home/u/My Apps/70-lumivane-input.rules' /etc/udev/rules.d/x.rules"), 40,
            QStringLiteral("sudo cp \\\n    '/home/u/My Apps/70-lumivane-input.rules' \\\n"
                           "    /etc/udev/rules.d/x.rules") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString wrapped = InputAccessRequest::continued(c.commands, c.columns);
        EXPECT_EQ(wrapped, c.expected);
        // Wrapping may change only the look: joined again, the text has to be the input to the
        // letter, or the shell would run something else.
        EXPECT_EQ(joined(wrapped), c.commands);
    }
}

// Root installs a file straight from where it is only when nobody but root can change it there; any other
// (a build folder, a clone, a home install) is first copied, read with the user's rights, into a folder
// only root can change and shown, and root installs that copy.
TEST(InputAccessCommandsTest, RootInstallsOnlyFilesNobodyElseCouldChangeOrCopiesShownFirst)
{
    const QString installed = KeyHelperInstall::installedProgram();
    const QString installedRule = QStringLiteral("/usr/local/share/lumivane/70-lumivane-input.rules");
    const QString built = QStringLiteral("/home/u/lumivane/build/release/src/KeyHelper/lumivane-key-helper");
    const QString sources = QStringLiteral("/home/u/lumivane/packaging/70-lumivane-input.rules");
    const QString helperCopy = QStringLiteral("/run/lumivane-install/lumivane-key-helper");
    const QString ruleCopy = QStringLiteral("/run/lumivane-install/70-lumivane-input.rules");
    struct Case
    {
        const char* name;
        RootInstall::Source helper;
        RootInstall::Source rule;
        // The lines expected ahead of the common ones. It is empty when both files are installed
        // from where they lie, and then neither the go-on line nor the final clean-up is expected.
        QStringList shown;
        QString helperFrom;
        QString ruleFrom;
    };
    // The calling shell opens `< file` before sudo starts, so the source is read with the user's
    // rights and only tee writes as root. Copying is decided for each file by itself: in the last
    // case only the helper is copied, so the rule is not shown with `cat -v` and is installed from
    // its own place.
    const std::vector<Case> cases {
        { "an install only root can change", { installed, true }, { installedRule, true }, {}, installed,
            installedRule },
        { "a build folder and its sources", { built, false }, { sources, false },
            { QStringLiteral("sudo install -d -m 0700 /run/lumivane-install"),
                QStringLiteral("sudo tee %1 < %2 > /dev/null").arg(helperCopy, built),
                QStringLiteral("sudo tee %1 < %2 > /dev/null").arg(ruleCopy, sources),
                QStringLiteral("# lumivane-key-helper comes from your own build or install, which your "
                               "programs could have changed;"),
                QStringLiteral("# nothing here can show that none of them did. Root installs it on that "
                               "trust alone."),
                QStringLiteral("sudo cat -v ") + ruleCopy },
            helperCopy, ruleCopy },
        { "a home install's helper beside a rule only root can change",
            { QStringLiteral("/home/u/My Apps/libexec/lumivane/lumivane-key-helper"), false },
            { installedRule, true },
            { QStringLiteral("sudo install -d -m 0700 /run/lumivane-install"),
                QStringLiteral(
                    "sudo tee %1 < '/home/u/My Apps/libexec/lumivane/lumivane-key-helper' > /dev/null")
                    .arg(helperCopy),
                QStringLiteral("# lumivane-key-helper comes from your own build or install, which your "
                               "programs could have changed;"),
                QStringLiteral("# nothing here can show that none of them did. Root installs it on that "
                               "trust alone.") },
            helperCopy, installedRule },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList expected = c.shown;
        if (!c.shown.isEmpty())
            expected.append(QStringLiteral("# Go on only if that is what you mean to install:"));
        // The order carries meaning. The group comes before the account that names it in --gid,
        // and before the install that gives it the helper. The helper is written as `.new` and
        // then renamed, so its final path never holds half a file. The rule is in place before
        // udev reloads, and `settle` waits for the new groups before find picks devices by group.
        expected += QStringList {
            QStringLiteral("sudo groupadd --system lumivane-input"),
            QStringLiteral(
                "sudo useradd --system --gid lumivane-input --no-create-home --home-dir /nonexistent "
                "--shell /usr/sbin/nologin lumivane-input"),
            QStringLiteral("sudo install -d -m 0755 ") + QFileInfo(installed).path(),
            QStringLiteral("sudo install -o root -g lumivane-input -m 6755 %1 %2.new")
                .arg(c.helperFrom, installed),
            QStringLiteral("sudo mv -f %1.new %1").arg(installed),
            QStringLiteral("sudo modprobe uinput"),
            QStringLiteral("echo uinput | sudo tee /etc/modules-load.d/uinput.conf"),
            QStringLiteral("sudo install -m 0644 %1 %2").arg(c.ruleFrom, AccessibilityGrant::panePath()),
            QStringLiteral("sudo udevadm control --reload"),
            QStringLiteral("sudo udevadm trigger --subsystem-match=input --subsystem-match=misc"),
            QStringLiteral("sudo udevadm settle"),
            QStringLiteral("sudo find /dev/uinput /dev/input -group lumivane-input -exec setfacl -b {} +"),
        };
        // Comes last because the install lines above still read the copies in that folder.
        if (!c.shown.isEmpty())
            expected.append(QStringLiteral("sudo rm -r /run/lumivane-install"));
        const QString commands = InputAccessRequest::commandsFor(c.helper, c.rule);
        // Whole lists are compared, so an extra, missing or swapped line fails, as would a newline
        // at the end, which gives an empty last entry.
        EXPECT_EQ(joined(commands).split(u'\n'), expected);
    }
}
