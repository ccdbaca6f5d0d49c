#include "Settings/InputAccessRequest.h"

#include <gtest/gtest.h>

using namespace Lumivane;

namespace {

// The lines as the shell reads them: continuations joined.
QString joined(QString commands)
{
    return commands.replace(QStringLiteral(" \\\n    "), QStringLiteral(" "));
}

} // namespace

TEST(InputAccessCommandsTest, LongLinesBreakOnlyBetweenArguments)
{
    struct Case
    {
        const char* name;
        QString commands;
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
        { "a quoted argument stays whole",
            QStringLiteral("sudo cp '/home/u/My Apps/70-lumivane-input.rules' /etc/udev/rules.d/x.rules"), 40,
            QStringLiteral("sudo cp \\\n    '/home/u/My Apps/70-lumivane-input.rules' \\\n"
                           "    /etc/udev/rules.d/x.rules") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString wrapped = InputAccessRequest::continued(c.commands, c.columns);
        EXPECT_EQ(wrapped, c.expected);
        EXPECT_EQ(joined(wrapped), c.commands);
    }
}
