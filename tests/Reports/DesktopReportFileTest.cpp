/*
 * Writes reports into temporary folders and checks the names, permissions and contents of the
 * files that result. A report whose name is taken gets a number from 2 upwards instead of
 * replacing the earlier one, and a folder that is missing or closed to writing gives an empty
 * result.
 */
#include "Reports/DesktopReportFile.h"

#include "common/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Lumivane;

TEST(DesktopReportFileTest, ReportsOfOneMinuteEachGetTheirOwnFile)
{
    QTemporaryDir desktop;
    const QDateTime at(QDate(2026, 10, 1), QTime(7, 12, 30));
    const QString names[] = { QStringLiteral("Lumivane-report-2026-10-01-0712.txt"),
        QStringLiteral("Lumivane-report-2026-10-01-0712-2.txt"),
        QStringLiteral("Lumivane-report-2026-10-01-0712-3.txt") };
    for (int i = 0; i < 3; ++i) {
        // The three times are 07:12:30, 07:12:40 and 07:12:50. The name stops at the minute, so
        // all three want 0712 and the later two must fall back to -2 and -3.
        const auto path = DesktopReportFile::write(desktop.path(), QStringLiteral("Lumivane"),
            QStringLiteral("report %1 \u2014 caf\u00e9").arg(i), at.addSecs(i * 10));
        ASSERT_TRUE(path.has_value());
        EXPECT_EQ(*path, QDir(desktop.path()).filePath(names[i]));
        struct stat status
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(*path).constData(), &status), 0);
        // The mask leaves the permission bits without the file type. 0600 lets the owner alone
        // read and write the report.
        EXPECT_EQ(status.st_mode & 0777, 0600u) << qPrintable(*path);
    }
    // Nothing replaced; nothing left over.
    for (int i = 0; i < 3; ++i) {
        // Read back only after the last write, so a later report that overwrote an earlier one
        // would show. The dash and the accent check that the text is stored as UTF-8.
        EXPECT_EQ(Testing::readFile(QDir(desktop.path()).filePath(names[i])),
            QStringLiteral("report %1 \u2014 caf\u00e9").arg(i).toUtf8());
    }
    // Hidden files are counted too, so a temporary file under a dotted name would make this more
    // than 3.
    EXPECT_EQ(QDir(desktop.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST(DesktopReportFileTest, NoFolderNoFile)
{
    QTemporaryDir home;
    // The temporary folder has no Desktop in it, and write must report that with an empty result.
    EXPECT_FALSE(DesktopReportFile::write(home.filePath(QStringLiteral("Desktop")),
        QStringLiteral("Lumivane"), QStringLiteral("x"), QDateTime::currentDateTime()));
    // A folder the user cannot write into.
    QDir(home.path()).mkdir(QStringLiteral("locked"));
    QFile::setPermissions(
        home.filePath(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Root may write whatever the permission bits say, so the refusal can be expected only for
    // another user.
    if (::geteuid() != 0) {
        EXPECT_FALSE(DesktopReportFile::write(home.filePath(QStringLiteral("locked")),
            QStringLiteral("Lumivane"), QStringLiteral("x"), QDateTime::currentDateTime()));
    }
}
