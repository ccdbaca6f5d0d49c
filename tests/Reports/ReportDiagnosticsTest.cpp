/*
 * Checks the two pieces that go with a report: the snapshot of build, log lock and newest log
 * lines, and the install id kept in a file. Both are run against files in temporary folders and
 * compared with exact text or with what is read back from disk.
 */
#include "LumivaneCore/Branding.h"
#include "LumivaneCore/Build.h"
#include "LumivaneCore/LumivaneSettings.h"
#include "Reports/ReportInstallID.h"
#include "Reports/ReportSnapshot.h"
#include "common/TestFiles.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Lumivane;
using Testing::readFile;
using Testing::writeFile;

namespace {

QString buildLine()
{
    // Put together from the same version, build and hash that the program reports, so the expected
    // text follows each build.
    return QStringLiteral("Build     v") + Branding::version() + QStringLiteral(" (") + Branding::build()
        + QStringLiteral(") ") + Build::sha() + QLatin1Char('\n');
}

} // namespace

TEST(ReportDiagnosticsTest, TheSnapshotEndsWithTheLogsNewestLines)
{
    QTemporaryDir support;
    const QString log = support.filePath(QStringLiteral("diagnostics.jsonl"));
    QByteArray lines;
    for (int i = 1; i <= 1000; ++i)
        lines += QStringLiteral("{\"event\":\"e%1\"}\n").arg(i).toUtf8();
    writeFile(log, lines);
    LumivaneSettings settings;
    settings.displayLogLocked = true;
    settings.displayLogUnlockMinutes = 15;
    settings.displayLogKeepDays = 30;
    QString tail;
    for (int i = 602; i <= 1000; ++i)
        tail += QStringLiteral("{\"event\":\"e%1\"}\n").arg(i);
    EXPECT_EQ(ReportSnapshot::make(&settings, log),
        buildLine() + QStringLiteral("Log lock  on 15m, keep 30d\n\n===== diagnostics.jsonl =====\n") + tail
            + QLatin1Char('\n'));

    // Without a model, no lock line; without a log, "(none)".
    EXPECT_EQ(ReportSnapshot::make(nullptr, support.filePath(QStringLiteral("missing.jsonl"))),
        buildLine() + QStringLiteral("\n===== diagnostics.jsonl =====\n(none)\n"));
}

TEST(ReportDiagnosticsTest, TheInstallIdIsMadeOnceAndReadTrimmed)
{
    QTemporaryDir root;
    // Neither folder level exists yet, so the first call has to make both before it can store the
    // id.
    const QString support = root.filePath(QStringLiteral("deep/support"));
    const QString file = QDir(support).filePath(QStringLiteral("install-id"));
    const QString made = ReportInstallID::get(support);
    // Lower case and without braces: 32 digits and 4 hyphens, the 36 characters checked again
    // further down.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
            .match(made)
            .hasMatch())
        << qPrintable(made);
    EXPECT_EQ(readFile(file), made.toUtf8());
    // The same id a second time shows that it was read from the file, since a newly made one would
    // differ.
    EXPECT_EQ(ReportInstallID::get(support), made);

    writeFile(file, "  0b1e6c2a-5b7c-4a51-9d0e-3f1c2b3a4d5e\n");
    EXPECT_EQ(ReportInstallID::get(support), QStringLiteral("0b1e6c2a-5b7c-4a51-9d0e-3f1c2b3a4d5e"));

    // Only white space: a new one replaces it.
    writeFile(file, " \n\t");
    const QString renewed = ReportInstallID::get(support);
    EXPECT_EQ(renewed.size(), 36);
    // The new id must also reach the file, or the next call would find white space again and make
    // yet another.
    EXPECT_EQ(readFile(file), renewed.toUtf8());
}
