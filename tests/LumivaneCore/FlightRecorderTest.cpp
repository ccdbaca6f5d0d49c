/*
 * Checks the recorder that appends events as lines of JSON to diagnostics.jsonl: what a line
 * holds, when the file is cut back, what an append costs, and how order and failures are handled.
 * An event need not be on disk when record() returns, so the tests flush or destroy the recorder
 * before they read the file, mostly through lines(). A virtual clock that moves only when told to
 * lets whole lines be compared byte for byte.
 */
#include "LumivaneCore/FlightRecorder.h"

#include "Platform/Simulated/VirtualClock.h"
#include "common/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <thread>

using namespace Lumivane;
using namespace Lumivane::Testing;

namespace {

const QDateTime fixedTime(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::UTC);

// Tells whether a path still leads to the same file: appending keeps the inode, while putting a
// new file in its place changes it. Gives 0 when the file cannot be examined.
ino_t inode(const QString& path)
{
    struct stat status
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

class FlightRecorderTest : public testing::Test
{
protected:
    QString diagnostics() const { return QDir(folder.path()).filePath("diagnostics.jsonl"); }

    // Flushes first, so everything recorded before the call is included. Splitting "a\nb\n" gives
    // three pieces, the last of them empty; that one proves the final line break and is dropped.
    QList<QByteArray> lines()
    {
        recorder.flush();
        QList<QByteArray> result = readFile(diagnostics()).split('\n');
        EXPECT_TRUE(result.last().isEmpty()) << "every line ends in a line break";
        result.removeLast();
        return result;
    }

    // The order matters: members are destroyed in reverse, so the recorder goes first, while its
    // clock and folder still exist.
    QTemporaryDir folder;
    VirtualClock clock { fixedTime };
    FlightRecorder recorder { clock, folder.path() };
};

TEST_F(FlightRecorderTest, FirstEventCreatesTheFileAndItsFolder)
{
    QTemporaryDir parent;
    const QString nested = parent.filePath("not/yet");
    {
        // Nothing flushes here. The recorder's destructor at the end of the scope has to bring the
        // event to the file.
        FlightRecorder fresh(clock, nested);
        fresh.record("login-item", { { "enabled", "true" } });
    }
    EXPECT_EQ(readFile(nested + "/diagnostics.jsonl"),
        R"({"at":"2025-03-04T05:06:07Z","enabled":"true","event":"login-item"})"
        "\n");
}

TEST_F(FlightRecorderTest, LinesAreCompactSortedAndTheCallersKeysWin)
{
    const struct
    {
        const char* label;
        QString event;
        FlightRecorder::Fields fields;
        QByteArray line;
    } cases[] = {
        { "no fields", "room-light-offsets-cleared", {},
            R"({"at":"2025-03-04T05:06:07Z","event":"room-light-offsets-cleared"})" },
        { "event among the fields", "probed", { { "state", "full" }, { "display", "Desk" } },
            R"({"at":"2025-03-04T05:06:07Z","display":"Desk","event":"probed","state":"full"})" },
        { "caller's event", "hdmi-bridge", { { "event", "mine" } },
            R"({"at":"2025-03-04T05:06:07Z","event":"mine"})" },
        { "caller's time", "hdmi-bridge", { { "at", "yesterday" } },
            R"({"at":"yesterday","event":"hdmi-bridge"})" },
        { "escaped text", "audio-stray", { { "app", "say \"hi\"\\\nbye\x01" } },
            R"({"app":"say \"hi\"\\\nbye\u0001","at":"2025-03-04T05:06:07Z","event":"audio-stray"})" },
    };
    // All cases go through one recorder, so line i of the file answers case i.
    for (const auto& c : cases)
        recorder.record(c.event, c.fields);

    const QList<QByteArray> written = lines();
    ASSERT_EQ(written.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(written[i], cases[i].line) << cases[i].label;
    // Index 4 is the case with escaped text; a case inserted before it would shift the index.
    EXPECT_EQ(QJsonDocument::fromJson(written[4]).object().value("app"), "say \"hi\"\\\nbye\x01");
}

TEST_F(FlightRecorderTest, TimeComesFromTheClockAtTheCall)
{
    recorder.record("first");
    // 61.5 seconds after 05:06:07 is 05:07:08.5, written without its fraction as 05:07:08. There
    // is no flush between the two events, so a time taken at the write instead of the call could
    // give the first event the later time.
    clock.advance(std::chrono::milliseconds(61'500));
    recorder.record("second");
    const QList<QByteArray> written = lines();
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(QJsonDocument::fromJson(written[0]).object().value("at"), "2025-03-04T05:06:07Z");
    EXPECT_EQ(QJsonDocument::fromJson(written[1]).object().value("at"), "2025-03-04T05:07:08Z");
}

TEST_F(FlightRecorderTest, FileIsCutBackToItsNewest4000LinesOnceItHoldsMoreThan4500)
{
    QByteArray content;
    // Writes 4499 lines numbered 0 to 4498, so that the next event is the 4500th and still within
    // the bound.
    for (int i = 0; i < 4499; ++i)
        content += "{\"n\":\"" + QByteArray::number(i) + "\"}\n";
    {
        QFile file(diagnostics());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const ino_t before = inode(diagnostics());

    recorder.record("line-4500");
    EXPECT_EQ(lines().size(), 4500);
    EXPECT_EQ(inode(diagnostics()), before) << "appended in place";

    // The 4501st line crosses the bound. Keeping the newest 4000 drops 501 lines, numbers 0 to
    // 500, so the file now begins with 501 and the two recorded events stand at indexes 3998 and
    // 3999.
    recorder.record("line-4501");
    const QList<QByteArray> written = lines();
    ASSERT_EQ(written.size(), 4000);
    EXPECT_EQ(written.first(), R"({"n":"501"})");
    EXPECT_EQ(QJsonDocument::fromJson(written[3998]).object().value("event"), "line-4500");
    EXPECT_EQ(QJsonDocument::fromJson(written.last()).object().value("event"), "line-4501");
    EXPECT_NE(inode(diagnostics()), before) << "replaced whole, not rewritten in place";
}

// Bytes this process has read through system calls so far; none where the kernel does not say.
std::optional<qint64> bytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : io.readAll().split('\n')) {
        // The name and its colon take six characters, and the count follows after white space.
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return std::nullopt;
}

TEST_F(FlightRecorderTest, AnAppendCostsItsOwnLineNotTheWholeFile)
{
    if (!bytesRead())
        GTEST_SKIP() << "the kernel does not count the bytes a process reads";
    // A full file of long lines, as a burst of large events leaves it.
    const QByteArray longLine = "{\"n\":\"" + QByteArray(2000, 'x') + "\"}\n";
    {
        QFile file(diagnostics());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (qint64 i = 0; i < FlightRecorder::limit; ++i)
            file.write(longLine);
    }
    const qint64 fileSize = QFileInfo(diagnostics()).size();
    // The first event stays outside the measurement, so whatever the recorder reads once to get
    // started does not count against the appends.
    recorder.record("first");
    recorder.flush();

    const qint64 before = *bytesRead();
    for (int i = 0; i < 100; ++i)
        recorder.record("next", { { "n", QString::number(i) } });
    recorder.flush();
    const qint64 read = *bytesRead() - before;
    // Reading the whole file for each append would come to a hundred times its size, so a quarter
    // leaves ample room for other reads and still tells the two apart.
    EXPECT_LT(read, fileSize / 4) << "a hundred appends read " << read << " bytes of a file of " << fileSize;
    EXPECT_EQ(lines().size(), FlightRecorder::limit + 101);
}

TEST_F(FlightRecorderTest, EventsKeepTheOrderOfTheirCalls)
{
    constexpr int threads = 4;
    constexpr int perThread = 300;
    for (int i = 0; i < perThread; ++i)
        recorder.record("main", { { "n", QString::number(i) } });
    std::vector<std::thread> callers;
    for (int t = 0; t < threads; ++t) {
        callers.emplace_back([this, t] {
            for (int i = 0; i < perThread; ++i)
                recorder.record("worker", { { "n", QString::number(i) }, { "t", QString::number(t) } });
        });
    }
    // Joining before lines() makes sure that all calls have been made when the file is flushed and
    // read.
    for (auto& caller : callers)
        caller.join();

    const QList<QByteArray> written = lines();
    ASSERT_EQ(written.size(), (threads + 1) * perThread);
    std::vector<int> next(threads + 1, 0);
    for (const QByteArray& line : written) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        // Source 0 is the main thread, whose events have no "t"; worker t becomes source t + 1.
        const int source = object.contains("t") ? object.value("t").toString().toInt() + 1 : 0;
        // Workers may interleave freely, but the numbers of each source must run 0, 1, 2 and so on
        // without a gap.
        EXPECT_EQ(object.value("n").toString().toInt(), next[source]++);
    }
}

TEST_F(FlightRecorderTest, DeletedFolderIsCreatedAgainAndFailuresStaySilent)
{
    recorder.record("before");
    recorder.flush();
    ASSERT_TRUE(QDir(folder.path()).removeRecursively());
    recorder.record("after");
    // Only "after" is left, since "before" went with the deleted folder.
    ASSERT_EQ(lines().size(), 1);

    // A folder that cannot exist: the event is lost, quietly.
    QTemporaryDir parent;
    // A plain file stands where the path needs a folder, so "file/sub" cannot be created.
    QFile blocker(parent.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    FlightRecorder blocked(clock, parent.filePath("file/sub"));
    blocked.record("lost");
    blocked.flush();
    EXPECT_FALSE(QFileInfo::exists(parent.filePath("file/sub")));
}

TEST_F(FlightRecorderTest, SharedRecorderWritesIntoTheSupportFolder)
{
    qputenv("LUMIVANE_SUPPORT_DIR", folder.path().toUtf8());
    FlightRecorder::shared().record("hdmi-bridge", { { "control", "on" } });
    // The variable stays set until the flush is done, so the event is written while the test's
    // folder applies.
    FlightRecorder::shared().flush();
    qunsetenv("LUMIVANE_SUPPORT_DIR");
    // Parsing the whole file as one document works because it holds a single event; the fixture's
    // own recorder has written nothing.
    const QJsonObject event = QJsonDocument::fromJson(readFile(diagnostics())).object();
    EXPECT_EQ(event.value("event"), "hdmi-bridge");
    EXPECT_EQ(event.value("control"), "on");
}

} // namespace
