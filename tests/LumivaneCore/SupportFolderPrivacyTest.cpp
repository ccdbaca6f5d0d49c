/*
 * Runs five writers against a support folder inside a temporary directory and reads back the
 * permission bits they leave. The fixture redirects the folder through an environment variable and
 * sets a permissive umask, so tight modes have to come from the writers themselves. Each writer
 * runs twice, the second time over a folder and file already there with wider permissions.
 */
#include "DisplayEngine/JournalFile.h"
#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/JSONStore.h"
#include "LumivaneCore/LumivanePaths.h"
#include "Platform/Simulated/VirtualClock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Lumivane;

namespace {

const QDateTime fixedTime(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::UTC);

// Keeps the permission and special bits and drops the file type. A path that cannot be examined
// gives 0, which matches neither 0600 nor 0700, so a file that was not written fails the
// comparison.
mode_t modeOf(const QString& path)
{
    struct stat status
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// The support folder holds the user's location and what the user did: the folder and every file the
// application writes there are the user's alone, whether new or left with wider permissions.
class SupportFolderPrivacyTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.isValid());
        qputenv("LUMIVANE_SUPPORT_DIR", support.toUtf8());
        // As a desktop session usually has it: new files 0644, new folders 0755.
        previousMask = ::umask(022);
    }
    void TearDown() override
    {
        ::umask(previousMask);
        qunsetenv("LUMIVANE_SUPPORT_DIR");
    }

    QTemporaryDir parent;
    // Built from the directory above it, so it has to stay declared after it.
    const QString support = parent.filePath(QStringLiteral("Lumivane"));
    VirtualClock clock { fixedTime };
    mode_t previousMask = 0;
};

TEST_F(SupportFolderPrivacyTest, EveryWriterLeavesTheFolderAndItsFileTheUsersAlone)
{
    struct Case
    {
        const char* file;
        std::function<void(const QString& path)> write;
        // The display engine's journal is written only after the launch has made the folder.
        bool makesFolder = true;
    };
    const Case cases[] = {
        { "settings.json",
            [this](const QString& path) {
                // This recorder gets a folder outside the one under test, leaving the store alone
                // to create and restrict the support folder.
                FlightRecorder recorder(clock, parent.filePath(QStringLiteral("elsewhere")));
                const JSONStore<QList<QDateTime>> store(
                    path, [] { return QList<QDateTime> {}; }, recorder, clock);
                store.save({ fixedTime });
            } },
        { "diagnostics.jsonl",
            [this](const QString&) {
                FlightRecorder recorder(clock, support);
                recorder.record(QStringLiteral("launched"));
            } },
        { "activity.jsonl",
            [](const QString& path) {
                ActivityLog log(path);
                log.moment(ActivityKind::gammaRecovered, QStringLiteral("Lumivane"), std::nullopt, fixedTime);
            } },
        { "gamma-journal.json",
            [](const QString& path) {
                JournalFile::write({ { 7, 0.5 } }, path);
            },
            false },
        { "presets.json", [](const QString&) { LumivanePaths::ensure(); } },
    };
    for (const bool existing : { false, true }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(
                testing::Message() << c.file << (existing ? ", there with wider permissions" : ", new"));
            // Every case starts without the folder, so one writer's modes cannot carry over to the
            // next.
            ASSERT_TRUE(QDir(support).removeRecursively());
            const QString path = QDir(support).filePath(QString::fromLatin1(c.file));
            // The presets writer receives no path and is checked on a file that is already there,
            // so its file is laid out in both rounds.
            if (existing || QLatin1String(c.file) == QLatin1String("presets.json")) {
                ASSERT_TRUE(QDir().mkpath(support));
                // An explicit chmod sets the starting mode whatever the umask is; 0755 and 0644
                // let others read, which the writer must take away.
                ASSERT_EQ(::chmod(QFile::encodeName(support).constData(), 0755), 0);
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.close();
                ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
            }
            c.write(path);
            if (c.makesFolder) {
                EXPECT_EQ(modeOf(support), 0700u);
            }
            // Checked for every writer, including the journal, whose folder mode is left out
            // above.
            EXPECT_EQ(modeOf(path), 0600u);
        }
    }
}

} // namespace
