#include "LumivaneCore/OwnerAuthenticator.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Lumivane;

// The command for the polkit actions copies no file the user could change as root: the file is installed
// straight only from where nobody but root can change it, else from a copy in a folder of root's, shown
// first.
TEST(OwnerAuthenticatorTest, ThePolicyIsInstalledOnlyFromAFileNobodyElseCouldChangeOrACopyShownFirst)
{
    const QString intro
        = QStringLiteral("The Activity Log's polkit actions are not installed, so nothing can ask "
                         "who you are. To lock the log, install them in a terminal: ");
    const QString copy = QStringLiteral("/run/lumivane-install/org.lumivane.activity-log.policy");
    const struct
    {
        const char* what;
        RootInstall::Source file;
        QString commands;
    } cases[] = {
        { "installed where only root can change it",
            { QStringLiteral("/usr/share/lumivane/org.lumivane.activity-log.policy"), true },
            QStringLiteral("sudo install -m 0644 /usr/share/lumivane/org.lumivane.activity-log.policy "
                           "/usr/share/polkit-1/actions/") },
        { "in a clone",
            { QStringLiteral("/home/u/lumivane/packaging/org.lumivane.activity-log.policy"), false },
            QStringLiteral(
                "sudo install -d -m 0700 /run/lumivane-install; sudo tee %1 < "
                "/home/u/lumivane/packaging/org.lumivane.activity-log.policy > /dev/null; sudo cat -v %1; "
                "then, if that shows what you mean to install: sudo install -m 0644 %1 "
                "/usr/share/polkit-1/actions/; sudo rm -r /run/lumivane-install")
                .arg(copy) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OwnerAuthenticator::actionsMissing(c.file), intro + c.commands);
    }

    // As the file system has it: a temporary folder is anyone's.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("org.lumivane.activity-log.policy"));
    QFile policy(file);
    ASSERT_TRUE(policy.open(QIODevice::WriteOnly));
    policy.close();
    EXPECT_EQ(OwnerAuthenticator::actionsMissing(file), OwnerAuthenticator::actionsMissing({ file, false }));
}
