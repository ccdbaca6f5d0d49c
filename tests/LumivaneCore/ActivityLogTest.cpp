/*
 * Follows the activity log from a single entry's JSON line, through the folding of slider changes
 * into stretches, to reading, sweeping and protecting the file. A stretch stays in memory until
 * another kind or subject, a moment, a late enough change or checkpoint, or a close ends it; only
 * then is it written, unless it changed nothing. Times are passed in by the tests, mostly as
 * seconds after one fixed start, so nothing waits for a real clock. The results are read back from
 * the file, and the last test counts the signals that announce its changes.
 */
#include "LumivaneCore/ActivityLog.h"

#include "LumivaneCore/ActivityAggregator.h"
#include "common/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <ctime>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <utime.h>

using namespace Lumivane;
using namespace Lumivane::Testing;

namespace {

// Set on a whole second, as the file keeps no fractions; an entry made from it compares equal
// after being read back.
const QDateTime start(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::UTC);

// Takes fractions of a second, which the cases just beyond the 20-second limit need.
QDateTime at(double seconds)
{
    return start.addMSecs(qint64(seconds * 1000));
}

mode_t permissions(const QString& path)
{
    struct stat status
    {
    };
    ::stat(QFile::encodeName(path).constData(), &status);
    // The mask leaves only the permission bits, so the result compares directly with values such
    // as 0600.
    return status.st_mode & 0777;
}

// A line as the log writes it, for files prepared by hand.
QByteArray line(const char* kind, const QDateTime& started, qint64 changes = 1)
{
    // Built as a preset first and given its real kind below. The text must name a known kind, as
    // the looked-up value is used without a check. The line has no break at its end, so callers
    // add one.
    ActivityEntry entry { ActivityEntry::newId(), ActivityKind::preset, "Subject", {}, {}, {}, started,
        started, changes };
    entry.kind = *activityKindFromRawValue(QString::fromLatin1(kind));
    return *entry.toJsonLine();
}

class ActivityLogTest : public testing::Test
{
protected:
    QString path() const { return folder.filePath("activity.jsonl"); }

    // Every line of the file, decoded, in file order.
    QList<ActivityEntry> written() const
    {
        QList<ActivityEntry> result;
        // The line break after the last entry gives an empty piece at the end, which is skipped.
        for (const QByteArray& text : readFile(path()).split('\n')) {
            if (text.isEmpty())
                continue;
            const auto entry = ActivityEntry::fromJsonLine(text);
            // A line that does not decode fails the test here and is not quietly left out of the
            // result.
            EXPECT_TRUE(entry.has_value()) << text.constData();
            if (entry)
                result.append(*entry);
        }
        return result;
    }

    QTemporaryDir folder;
    // Has to come after the folder, whose path it is opened with.
    ActivityLog log { path() };
};

TEST(ActivityEntry, LinesHaveTheirKeysInFieldOrderAndRoundTrip)
{
    // The empty detail leaves no key in the line, and at(12) moves 05:06:07 on to 05:06:19.
    const ActivityEntry stretch { "A1B2", ActivityKind::brightness, "Desk", 0.3, 0.7, {}, start, at(12), 8 };
    EXPECT_EQ(stretch.toJsonLine(),
        R"({"id":"A1B2","kind":"brightness","subject":"Desk","from":0.3,"to":0.7,)"
        R"("started":"2025-03-04T05:06:07Z","ended":"2025-03-04T05:06:19Z","changes":8})");

    // Quotes, a slash and a line break in the texts: a raw break would split the entry into two
    // lines of the file, so it has to be escaped.
    const ActivityEntry moment { ActivityEntry::newId(), ActivityKind::restoredAfterWake,
        "Desk \"left\" / HDMI", {}, {}, QString("after\nsleep"), start, start, 1 };
    const auto text = moment.toJsonLine();
    ASSERT_TRUE(text.has_value());
    EXPECT_FALSE(text->contains("from"));
    EXPECT_FALSE(text->contains('\n'));
    EXPECT_EQ(ActivityEntry::fromJsonLine(*text), moment);
    EXPECT_EQ(ActivityEntry::fromJsonLine(*stretch.toJsonLine()), stretch);

    // Upper-case hexadecimal digits in groups of 8, 4, 4, 4 and 12.
    QRegularExpression uuid("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    EXPECT_TRUE(uuid.match(ActivityEntry::newId()).hasMatch());
    EXPECT_NE(ActivityEntry::newId(), ActivityEntry::newId());

    // Levels JSON cannot hold make the entry unwritable rather than a line that reads back wrong.
    ActivityEntry broken = stretch;
    // JSON has no way to write infinity.
    broken.to = qInf();
    EXPECT_EQ(broken.toJsonLine(), std::nullopt);
}

TEST(ActivityEntry, ReadingAcceptsAnyKeyOrderAndRejectsBadValues)
{
    // Other writers' key order, unknown keys and offsets are accepted. A wrong type, a missing key
    // or a fraction of a second makes the whole line unreadable; no value is filled in for it.
    const struct
    {
        const char* label;
        QByteArray line;
        bool readable;
    } cases[] = {
        { "keys in another order, unknown key",
            R"({"changes":2,"ended":"2025-03-04T05:06:07Z","extra":[1],"id":"x","kind":"volume","started":"2025-03-04T05:06:07Z","subject":"s","to":1,"from":0})",
            true },
        { "null optionals",
            R"({"id":"x","kind":"sound","subject":"s","from":null,"detail":null,"started":"2025-03-04T05:06:07Z","ended":"2025-03-04T05:06:07Z","changes":1})",
            true },
        { "offset time",
            R"({"id":"x","kind":"sound","subject":"s","started":"2025-03-04T06:06:07+01:00","ended":"2025-03-04T05:06:07Z","changes":1})",
            true },
        { "unknown kind",
            R"({"id":"x","kind":"glow","subject":"s","started":"2025-03-04T05:06:07Z","ended":"2025-03-04T05:06:07Z","changes":1})",
            false },
        { "missing changes",
            R"({"id":"x","kind":"sound","subject":"s","started":"2025-03-04T05:06:07Z","ended":"2025-03-04T05:06:07Z"})",
            false },
        { "fractional changes",
            R"({"id":"x","kind":"sound","subject":"s","started":"2025-03-04T05:06:07Z","ended":"2025-03-04T05:06:07Z","changes":1.5})",
            false },
        { "fractional seconds",
            R"({"id":"x","kind":"sound","subject":"s","started":"2025-03-04T05:06:07.100Z","ended":"2025-03-04T05:06:07Z","changes":1})",
            false },
        { "level as text",
            R"({"id":"x","kind":"volume","subject":"s","from":"0.5","started":"2025-03-04T05:06:07Z","ended":"2025-03-04T05:06:07Z","changes":1})",
            false },
        { "not an object", R"(["x"])", false },
        { "cut short", R"({"id":"x","kind":"sound","subj)", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ActivityEntry::fromJsonLine(c.line).has_value(), c.readable) << c.label;
}

TEST(ActivityEntry, NoOpMeansTheSameHundredth)
{
    // Both levels are rounded to hundredths and then compared: 0.501 and 0.499 both give 50, while
    // 0.5 and 0.51 give 50 and 51. With either level missing, an entry is not a no-op.
    const struct
    {
        std::optional<double> from;
        std::optional<double> to;
        bool noOp;
    } cases[] = {
        { 0.5, 0.5, true },
        { 0.501, 0.499, true },
        { 0.125, 0.134, true }, // 12.5 rounds away from zero to 13
        { 0.5, 0.51, false },
        { 0.3, 0.7, false },
        { 0.5, std::nullopt, false },
        { std::nullopt, std::nullopt, false },
    };
    for (const auto& c : cases) {
        ActivityEntry entry;
        entry.from = c.from;
        entry.to = c.to;
        // -1 stands for a missing level in the failure message only.
        EXPECT_EQ(entry.isNoOp(), c.noOp) << c.from.value_or(-1) << " -> " << c.to.value_or(-1);
    }
}

// One call to the log, with defaults for what the operation does not use: a checkpoint needs only
// the time, and a close needs nothing more.
struct Step
{
    enum Operation
    {
        slide,
        moment,
        checkpoint,
        close
    } operation;
    // Seconds after the fixed start.
    double time = 0;
    QString subject = "Desk";
    std::optional<double> from = std::nullopt;
    double to = 0;
    ActivityKind kind = ActivityKind::brightness;
};

// A line expected in the file, with its times again in seconds after the fixed start.
struct Written
{
    ActivityKind kind;
    QString subject;
    std::optional<double> from;
    std::optional<double> to;
    qint64 changes;
    double started;
    double ended;
};

TEST_F(ActivityLogTest, AggregatorFoldsChangesIntoStretches)
{
    using S = Step;
    const auto b = ActivityKind::brightness;
    // Eight changes two seconds apart, each starting at the level where the one before ended: 0.30
    // to 0.35 at 0 s, up to 0.65 to 0.70 at 14 s.
    std::vector<Step> drag;
    for (int i = 0; i < 8; ++i)
        drag.push_back({ S::slide, i * 2.0, "Desk", 0.30 + i * 0.05, 0.35 + i * 0.05 });
    // 21 s after the last change, just past the 20 s for which a stretch may lie idle.
    drag.push_back({ S::checkpoint, 14 + 21.0 });

    // A row without a close leaves its last stretch open, so that one is not expected: after Desk
    // and then Side only Desk is in the file. The gap runs from the last change, 20 s still
    // extending and 20.001 s not. Without an old level the stretch starts at the first new one, so
    // nothing to 0.4 and then 0.4 to 0.6 is written as 0.4 to 0.6 with 2 changes.
    const struct
    {
        const char* label;
        std::vector<Step> steps;
        std::vector<Written> written;
    } cases[] = {
        { "a drag becomes one stretch after a checkpoint", drag, { { b, "Desk", 0.30, 0.70, 8, 0, 14 } } },
        { "back to where it began is nothing",
            { { S::slide, 0, "Desk", 0.5, 0.8 }, { S::slide, 1, "Desk", 0.8, 0.5 }, { S::close } }, {} },
        { "the same hundredth is nothing", { { S::slide, 0, "Desk", 0.501, 0.499 }, { S::close } }, {} },
        { "exactly 20 s later extends",
            { { S::slide, 0, "Desk", 0.1, 0.2 }, { S::slide, 20, "Desk", 0.2, 0.3 }, { S::close } },
            { { b, "Desk", 0.1, 0.3, 2, 0, 20 } } },
        { "just over 20 s later starts anew",
            { { S::slide, 0, "Desk", 0.1, 0.2 }, { S::slide, 20.001, "Desk", 0.2, 0.3 }, { S::close } },
            { { b, "Desk", 0.1, 0.2, 1, 0, 0 }, { b, "Desk", 0.2, 0.3, 1, 20.001, 20.001 } } },
        { "a clock set back still extends",
            { { S::slide, 10, "Desk", 0.1, 0.2 }, { S::slide, 5, "Desk", 0.2, 0.3 }, { S::close } },
            { { b, "Desk", 0.1, 0.3, 2, 10, 5 } } },
        { "another display ends the stretch",
            { { S::slide, 0, "Desk", 0.1, 0.2 }, { S::slide, 1, "Side", 0.5, 0.6 } },
            { { b, "Desk", 0.1, 0.2, 1, 0, 0 } } },
        { "another kind ends the stretch",
            { { S::slide, 0, "Desk", 0.1, 0.2 }, { S::slide, 1, "Desk", 0.5, 0.6, ActivityKind::contrast } },
            { { b, "Desk", 0.1, 0.2, 1, 0, 0 } } },
        { "a moment writes the open stretch first",
            { { S::slide, 0, "Desk", 0.1, 0.2 }, { S::moment, 3, "Evening", {}, 0, ActivityKind::preset } },
            { { b, "Desk", 0.1, 0.2, 1, 0, 0 }, { ActivityKind::preset, "Evening", {}, {}, 1, 3, 3 } } },
        { "without an old level a lone change is nothing",
            { { S::slide, 0, "Desk", std::nullopt, 0.4 }, { S::close } }, {} },
        { "without an old level the stretch starts at the new one",
            { { S::slide, 0, "Desk", std::nullopt, 0.4 }, { S::slide, 1, "Desk", 0.4, 0.6 }, { S::close } },
            { { b, "Desk", 0.4, 0.6, 2, 0, 1 } } },
        { "a checkpoint leaves a stretch idle for 20 s or less",
            { { S::slide, 0, "Desk", 0.1, 0.2 }, { S::checkpoint, 10 }, { S::checkpoint, 20 } }, {} },
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QFile::remove(path());
        // A new log and no file for each case, so neither an open stretch nor old lines carry
        // over.
        ActivityLog caseLog(path());
        for (const Step& step : c.steps) {
            switch (step.operation) {
            case Step::slide:
                caseLog.slider(step.kind, step.subject, step.from, step.to, at(step.time));
                break;
            case Step::moment:
                caseLog.moment(step.kind, step.subject, std::nullopt, at(step.time));
                break;
            case Step::checkpoint:
                caseLog.checkpoint(at(step.time));
                break;
            case Step::close:
                // Takes no time: it ends the stretch however recent its last change is.
                caseLog.closeOpenStretch();
                break;
            }
        }
        // Read while caseLog still exists, so the lines are those the steps wrote themselves.
        const QList<ActivityEntry> lines = written();
        // Has to stop the test when it fails, since the loop below uses the same index for both
        // lists.
        ASSERT_EQ(lines.size(), qsizetype(c.written.size()));
        for (size_t i = 0; i < c.written.size(); ++i) {
            const Written& expected = c.written[i];
            const ActivityEntry& entry = lines[qsizetype(i)];
            EXPECT_EQ(entry.kind, expected.kind);
            EXPECT_EQ(entry.subject, expected.subject);
            EXPECT_EQ(entry.from, expected.from);
            EXPECT_EQ(entry.to, expected.to);
            EXPECT_EQ(entry.detail, std::nullopt);
            EXPECT_EQ(entry.changes, expected.changes);
            // The file keeps whole seconds.
            EXPECT_EQ(entry.started, at(expected.started).addMSecs(-at(expected.started).time().msec()));
            // Taking off the milliseconds gives the second the file holds: a change at 20.001 s is
            // expected at 20 s.
            EXPECT_EQ(entry.ended, at(expected.ended).addMSecs(-at(expected.ended).time().msec()));
        }
    }
}

TEST_F(ActivityLogTest, AggregatorAloneHoldsOneStretch)
{
    // Used without a log, the aggregator hands back what is ready to be written and touches no
    // file.
    ActivityAggregator aggregator;
    EXPECT_EQ(aggregator.idleTimeout(), 20);
    EXPECT_EQ(aggregator.slider(ActivityKind::volume, "Speakers", 0.2, 0.3, at(0)), std::nullopt);
    // Idle for exactly the timeout is not yet too long; at 20.5 s the stretch is handed over.
    EXPECT_EQ(aggregator.flush(at(20)), std::nullopt);
    const auto ended = aggregator.flush(at(20.5));
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(ended->kind, ActivityKind::volume);
    // The flush above took the stretch away, so nothing is left to close and it cannot be written
    // twice.
    EXPECT_EQ(aggregator.close(), std::nullopt);
    // Only the moment itself comes back. With a stretch still open, that would come ahead of it.
    EXPECT_EQ(aggregator.moment(ActivityKind::sound, "Speakers", QString("made active"), at(30)).size(), 1);
}

TEST_F(ActivityLogTest, KeepDaysIsAtLeastOne)
{
    EXPECT_EQ(log.keepDays(), ActivityLog::defaultKeepDays);
    // Zero and negative numbers become 1, so a bad setting cannot make the log drop what was only
    // just written.
    const std::pair<qint64, qint64> cases[] = { { 0, 1 }, { -5, 1 }, { 1, 1 }, { 7, 7 }, { 365, 365 } };
    for (const auto& [given, stored] : cases) {
        log.setKeepDays(given);
        EXPECT_EQ(log.keepDays(), stored) << given;
    }
}

TEST_F(ActivityLogTest, EntriesComeFromTheShorterWindowNewestFirst)
{
    const QDateTime now = start;
    // The lines are out of order on purpose, as the reader may not rely on the file being sorted.
    QByteArray content;
    content += line("preset", now.addDays(-100)) + '\n';
    content += line("schedule", now.addSecs(-3600)) + '\n';
    content += line("sound", now.addDays(-3)) + '\n';
    content += line("input", now.addSecs(-3600)) + '\n'; // same time as "schedule": stays after it
    content += line("preset", now.addDays(-10)) + '\n';
    content += "not an entry\n\n";
    writeFile(path(), content);

    // The kinds serve as marks to tell the lines apart, so the order can be compared as a list of
    // names.
    const auto kinds = [&](qint64 within) {
        QStringList result;
        for (const ActivityEntry& entry : log.entries(within, now))
            result.append(rawValue(entry.kind));
        return result;
    };
    EXPECT_EQ(kinds(7), (QStringList { "schedule", "input", "sound" }));
    EXPECT_EQ(kinds(365), (QStringList { "schedule", "input", "sound", "preset" }));
    // Now the kept day is shorter than the seven asked for, and the line three days old goes as
    // well.
    log.setKeepDays(1);
    EXPECT_EQ(kinds(7), (QStringList { "schedule", "input" }));
    EXPECT_TRUE(ActivityLog(folder.filePath("absent.jsonl")).entries(7, now).isEmpty());
}

TEST_F(ActivityLogTest, DaysAreCalendarDaysInTheUsersTimeZone)
{
    // The zone belongs to the whole process, so the old value is kept to be put back for the tests
    // that follow.
    const QByteArray previous = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library take up the changed variable.
    tzset();
    // Clocks went forward on 30 March 2025: noon to noon across it is 23 hours.
    const QDateTime now(QDate(2025, 3, 30), QTime(10, 0), Qt::UTC); // 12:00 summer time
    writeFile(path(),
        line("preset", QDateTime(QDate(2025, 3, 29), QTime(10, 30), Qt::UTC)) + '\n' // within 24 h, a day ago
            + line("sound", QDateTime(QDate(2025, 3, 29), QTime(11, 30), Qt::UTC)) + '\n');
    // One day back from 12:00 summer time is 12:00 winter time on the 29th, which is 11:00 UTC.
    // The line from 10:30 UTC is out although only 23.5 hours old, and the one from 11:30 UTC is
    // in.
    log.setKeepDays(1);
    const QList<ActivityEntry> found = log.entries(1, now);
    // Restored before the first ASSERT, which would leave the test at once. A null value means the
    // variable was not set, which is not the same as set but empty.
    if (previous.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", previous);
    tzset();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].kind, ActivityKind::sound);
}

TEST_F(ActivityLogTest, SweepDropsOldAndUnreadableLinesAndKeepsTheRestByteForByte)
{
    const QDateTime now = start;
    // Valid, but with another key order, an escaped slash and an unknown key. Decoding it and
    // writing it again would change its bytes, so the comparison shows that kept lines are copied
    // as they stand.
    const QByteArray foreignButValid
        = R"({"changes":1,"ended":"2025-03-04T05:00:00Z","id":"x","kind":"sound","started":"2025-03-04T05:00:00Z","subject":"a\/b","note":true})";
    const QByteArray recent = line("preset", now.addDays(-2));
    QByteArray content;
    // A day beyond the 90 the sweep keeps by default, so this line goes for its age alone.
    content += line("preset", now.addDays(-91)) + '\n';
    content += recent + '\n';
    content
        += R"({"id":"x","kind":"glow","subject":"s","started":"2025-03-04T05:06:07Z","ended":"2025-03-04T05:06:07Z","changes":1})"
           "\n";
    content
        += R"({"id":"x","kind":"sound","subject":"s","started":"2025-03-04T05:06:07Z","ended":"2025-03-04T05:06:07Z"})"
           "\n";
    content
        += R"({"id":"x","kind":"sound","subject":"s","started":"2025-03-04T05:06:07.5Z","ended":"2025-03-04T05:06:07Z","changes":1})"
           "\n";
    content += "\xff\xfe not text\n\n";
    content += foreignButValid + '\n';
    content += recent.left(40); // cut short by a crash, no line break
    writeFile(path(), content);

    log.sweep(now);
    // Age, an unknown kind, a missing key, a fraction of a second, bytes that are not text, a
    // blank line and a cut-off end each cost a line here; the two good ones keep their order.
    EXPECT_EQ(readFile(path()), recent + '\n' + foreignButValid + '\n');
    EXPECT_EQ(permissions(path()), 0600u);
    // Hidden files are listed too, so a temporary file left behind by the rewriting would be
    // found.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "activity.jsonl" });

    log.setKeepDays(1);
    log.sweep(now);
    // The line two days old goes. The other started at 05:00:00, about six minutes before the
    // sweep's time, and stays.
    EXPECT_EQ(readFile(path()), foreignButValid + '\n');
    log.sweep(now.addDays(5));
    EXPECT_EQ(readFile(path()), "");
}

TEST_F(ActivityLogTest, SweepWithNothingToDropLeavesTheFileUntouched)
{
    // The blank line in the middle is kept too: by itself it is no reason to rewrite the file.
    const QByteArray content = line("preset", start) + "\n\n" + line("sound", start.addDays(-1)) + '\n';
    writeFile(path(), content);
    ::chmod(QFile::encodeName(path()).constData(), 0644);
    // An old time and looser permissions mark the file. Replacing it would change the time, and
    // the permissions with it, even if the content came out the same.
    const utimbuf past { 1'000'000'000, 1'000'000'000 };
    ASSERT_EQ(::utime(QFile::encodeName(path()).constData(), &past), 0);

    log.sweep(start);
    EXPECT_EQ(readFile(path()), content);
    EXPECT_EQ(QFileInfo(path()).lastModified().toSecsSinceEpoch(), 1'000'000'000);
    EXPECT_EQ(permissions(path()), 0644u);

    log.sweep(start); // an empty or missing file is no trouble either
    QFile::remove(path());
    log.sweep(start);
    EXPECT_FALSE(QFileInfo::exists(path()));
}

TEST_F(ActivityLogTest, FileIsOwnerOnlyFromTheFirstAppendOfEachRun)
{
    log.moment(ActivityKind::displayConnected, "Desk", std::nullopt, start);
    EXPECT_EQ(permissions(path()), 0600u) << "created owner-only";

    ::chmod(QFile::encodeName(path()).constData(), 0644);
    // The permissions are set once for each log object, so those changed by hand since the first
    // append are left alone.
    log.moment(ActivityKind::displayDisconnected, "Desk", std::nullopt, start);
    EXPECT_EQ(permissions(path()), 0644u) << "only the first append of a run resets it";

    // A second log on the same path stands for the program being started again; its first append
    // makes the file owner-only once more.
    ActivityLog nextRun(path());
    nextRun.moment(ActivityKind::displayConnected, "Desk", std::nullopt, start);
    EXPECT_EQ(permissions(path()), 0600u);
    // Setting the permissions must not cost any content: all three moments are still there.
    EXPECT_EQ(written().size(), 3);
}

TEST_F(ActivityLogTest, AppendCreatesTheFolderAndQuitWritesTheOpenStretch)
{
    ActivityLog nested(folder.filePath("new/folder/activity.jsonl"));
    // An open stretch creates neither the file nor its folders; that waits for the write when it
    // is closed.
    nested.slider(ActivityKind::extraBrightness, "Studio", 0.0, 0.5, start);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("new/folder/activity.jsonl")));
    nested.closeOpenStretch();
    EXPECT_EQ(nested.entries(90, start).size(), 1);
}

TEST_F(ActivityLogTest, ConcurrentCallersLoseNoLine)
{
    constexpr int threads = 4;
    constexpr int perThread = 50;
    std::vector<std::thread> callers;
    for (int t = 0; t < threads; ++t) {
        // The thread number is captured by value, as the loop changes it while the threads run.
        callers.emplace_back([this, t] {
            for (int i = 0; i < perThread; ++i)
                log.moment(ActivityKind::sound, QString::number(t), QString::number(i), at(i));
        });
    }
    // All threads have to finish before the file is read, or lines would still be on their way.
    for (auto& caller : callers)
        caller.join();
    // 4 times 50 makes 200 lines. Lines mixed into each other would not decode, and written()
    // fails on those.
    EXPECT_EQ(written().size(), threads * perThread);
}

} // namespace

// Whoever shows the log hears of every change of the file, and of nothing else.
TEST_F(ActivityLogTest, TellsOfEveryChangeOfTheFile)
{
    int changes = 0;
    // With no receiving object the lambda runs directly within the signal, so the count is up to
    // date as soon as the log's call returns.
    QObject::connect(&log, &ActivityLog::changed, [&] { ++changes; });
    log.slider(ActivityKind::brightness, "Desk", 0.3, 0.4, at(0));
    log.slider(ActivityKind::brightness, "Desk", 0.4, 0.5, at(1));
    // Only 9 s after the last change, so the stretch stays open. The checkpoint at 30 s comes 29 s
    // after it and writes it.
    log.checkpoint(at(10));
    EXPECT_EQ(changes, 0) << "a stretch still open is not in the file";
    log.checkpoint(at(30));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(written().size(), 1);

    // A stretch ended by a moment and the moment: one change, told once both are in the file.
    log.slider(ActivityKind::contrast, "Desk", 0.3, 0.6, at(40));
    // Set from inside the signal, so it shows what the file held at that moment: the earlier
    // stretch, the contrast stretch and the moment make 3.
    int linesWhenTold = 0;
    const auto counting
        = QObject::connect(&log, &ActivityLog::changed, [&] { linesWhenTold = int(written().size()); });
    log.moment(ActivityKind::preset, "Evening", {}, at(41));
    QObject::disconnect(counting);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(linesWhenTold, 3);

    // A stretch that changes nothing writes nothing and tells nothing.
    log.slider(ActivityKind::volume, "Desk", 0.5, 0.8, at(50));
    // Back at 0.5, where the stretch began, so closing it drops it. The same slide without the way
    // back is written below and does tell.
    log.slider(ActivityKind::volume, "Desk", 0.8, 0.5, at(51));
    log.closeOpenStretch();
    EXPECT_EQ(changes, 2);
    log.slider(ActivityKind::volume, "Desk", 0.5, 0.8, at(60));
    log.closeOpenStretch();
    EXPECT_EQ(changes, 3);

    // A sweep tells only when it dropped lines.
    log.sweep(at(61));
    // Every line is from the last minute, so the sweep drops none and stays silent.
    EXPECT_EQ(changes, 3);
    log.setKeepDays(1);
    log.sweep(at(61).addDays(3));
    // Four lines go in this sweep, but it is a single change of the file and is told once.
    EXPECT_EQ(changes, 4);
    EXPECT_TRUE(written().isEmpty());
}
