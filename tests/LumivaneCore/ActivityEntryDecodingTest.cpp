/*
 * Holds the quick reader of activity lines against the general one, which serves as the reference.
 * The quick reader may leave a line by returning nothing, but what it does return has to be equal,
 * and the entry points built on the two have to agree with the reference as well. The first test
 * feeds a table of single lines to each of them. The second writes a whole file and compares what
 * ActivityLog returns with a plain filter and sort over the general reader.
 */
#include "LumivaneCore/ActivityEntryDecoding.h"

#include "LumivaneCore/ActivityLog.h"
#include "common/TestFiles.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <limits>

using namespace Lumivane;
using namespace Lumivane::Testing;

namespace {

// A line as toJsonLine() writes it, with `middle` in place of the subject and levels.
QByteArray written(const QByteArray& middle, const QByteArray& started = "2025-03-04T05:06:07Z",
    const QByteArray& changes = "1")
{
    // The parts go in unchecked: the middle needs no comma at either end, the start is put between
    // quotes, and the changes are not, so that a case can pass true, 1.5 or a quoted "1".
    return R"({"id":"6F1C0D7E-9A51-4C47-8E0B-3B2E8D6C1A90","kind":"brightness",)" + middle + R"(,"started":")"
        + started + R"(","ended":"2025-03-04T05:06:19Z","changes":)" + changes + "}";
}

// A case names no expected result: that is whatever the general reader makes of the line, so a new
// row needs only a label and its bytes.
struct Case
{
    const char* label;
    QByteArray line;
};

// Lines in the written form and lines just beside it: what the quick reader takes it must read as the
// general reader does, and what it leaves the general reader decides.
const Case cases[] = {
    { "as written", written(R"("subject":"Desk","from":0.3,"to":0.7)") },
    { "moment with a detail",
        R"({"id":"A","kind":"input","subject":"Desk","detail":"HDMI 2","started":"2025-03-04T05:06:07Z","ended":"2025-03-04T05:06:07Z","changes":1})" },
    { "keys in another order",
        R"({"changes":2,"ended":"2025-03-04T05:06:07Z","id":"x","kind":"volume","started":"2025-03-04T05:06:07Z","subject":"s","to":1,"from":0})" },
    { "unknown key", written(R"("subject":"Desk","extra":[1,{"started":"1999-01-01T00:00:00Z"}])") },
    { "null levels and detail", written(R"("subject":"Desk","from":null,"to":null,"detail":null)") },
    { "empty texts", written(R"("subject":"","detail":"")") },
    { "repeated key", written(R"("subject":"Desk","subject":"Shelf")") },
    { "spaces",
        R"({ "id":"x", "kind":"sound", "subject":"s", "started":"2025-03-04T05:06:07Z", "ended":"2025-03-04T05:06:07Z", "changes":1 })" },
    { "line break at the end", written(R"("subject":"Desk")") + "\r" },
    { "something after the object", written(R"("subject":"Desk")") + "x" },
    { "escaped quote", written(R"("subject":"Desk \"left\"")") },
    { "escaped slash", written(R"("subject":"A\/B")") },
    { "unicode escape", written(R"("subject":"B\u00fcro")") },
    { "text beyond ASCII", written("\"subject\":\"B\xc3\xbcro\"") },
    { "bad text encoding", written("\"subject\":\"B\xfcro\"") },
    { "control character in a text", written("\"subject\":\"a\tb\"") },
    { "offset time", written(R"("subject":"Desk")", "2025-03-04T06:06:07+01:00") },
    { "negative offset", written(R"("subject":"Desk")", "2025-03-03T23:36:07-05:30") },
    { "fractional seconds", written(R"("subject":"Desk")", "2025-03-04T05:06:07.100Z") },
    { "lower-case z", written(R"("subject":"Desk")", "2025-03-04T05:06:07z") },
    { "date only", written(R"("subject":"Desk")", "2025-03-04") },
    { "leap day", written(R"("subject":"Desk")", "2024-02-29T23:59:59Z") },
    { "no leap day", written(R"("subject":"Desk")", "2025-02-29T00:00:00Z") },
    { "year 0", written(R"("subject":"Desk")", "0000-01-01T00:00:00Z") },
    { "year 1", written(R"("subject":"Desk")", "0001-01-01T00:00:00Z") },
    { "before 1970", written(R"("subject":"Desk")", "1969-12-31T23:59:59Z") },
    { "last second", written(R"("subject":"Desk")", "9999-12-31T23:59:59Z") },
    { "month 13", written(R"("subject":"Desk")", "2025-13-01T00:00:00Z") },
    { "hour 24", written(R"("subject":"Desk")", "2025-03-04T24:00:00Z") },
    { "leap second", written(R"("subject":"Desk")", "2016-12-31T23:59:60Z") },
    { "sign in a date", written(R"("subject":"Desk")", "-025-03-04T05:06:07Z") },
    { "date not text",
        R"({"id":"x","kind":"sound","subject":"s","started":20250304,"ended":"2025-03-04T05:06:07Z","changes":1})" },
    { "missing start",
        R"({"id":"x","kind":"sound","subject":"s","ended":"2025-03-04T05:06:07Z","changes":1})" },
    { "missing id",
        R"({"kind":"sound","subject":"s","started":"2025-03-04T05:06:07Z","ended":"2025-03-04T05:06:07Z","changes":1})" },
    { "missing changes",
        R"({"id":"x","kind":"sound","subject":"s","started":"2025-03-04T05:06:07Z","ended":"2025-03-04T05:06:07Z"})" },
    { "id not text",
        written(R"("subject":"Desk")").replace("\"6F1C0D7E-9A51-4C47-8E0B-3B2E8D6C1A90\"", "7") },
    { "unknown kind", written(R"("subject":"Desk")").replace("brightness", "glow") },
    { "kind in capitals", written(R"("subject":"Desk")").replace("brightness", "Brightness") },
    { "long kind", written(R"("subject":"Desk")").replace("brightness", QByteArray(40, 'b')) },
    { "whole changes with a fraction", written(R"("subject":"Desk")", "2025-03-04T05:06:07Z", "2.0") },
    { "fractional changes", written(R"("subject":"Desk")", "2025-03-04T05:06:07Z", "1.5") },
    { "changes with an exponent", written(R"("subject":"Desk")", "2025-03-04T05:06:07Z", "1e2") },
    { "negative changes", written(R"("subject":"Desk")", "2025-03-04T05:06:07Z", "-3") },
    { "changes with a leading zero", written(R"("subject":"Desk")", "2025-03-04T05:06:07Z", "01") },
    { "18-digit changes", written(R"("subject":"Desk")", "2025-03-04T05:06:07Z", "123456789012345678") },
    { "largest changes", written(R"("subject":"Desk")", "2025-03-04T05:06:07Z", "9223372036854775807") },
    { "changes beyond 64 bits",
        written(R"("subject":"Desk")", "2025-03-04T05:06:07Z", "9223372036854775808") },
    { "changes as text", written(R"("subject":"Desk")", "2025-03-04T05:06:07Z", "\"1\"") },
    { "changes true", written(R"("subject":"Desk")", "2025-03-04T05:06:07Z", "true") },
    { "whole levels", written(R"("subject":"Desk","from":0,"to":1)") },
    { "levels that round", written(R"("subject":"Desk","from":0.1,"to":0.30000000000000004)") },
    { "many digits", written(R"("subject":"Desk","from":0.123456789012345678,"to":12345678901234567890)") },
    { "21 digits", written(R"("subject":"Desk","to":123456789012345678901)") },
    { "exponent", written(R"("subject":"Desk","from":5e-1,"to":1.7976931348623157e308)") },
    { "beyond a double", written(R"("subject":"Desk","to":1e400)") },
    { "negative level", written(R"("subject":"Desk","from":-0.25,"to":-0)") },
    { "level with a leading zero", written(R"("subject":"Desk","to":00.5)") },
    { "level with a bare point", written(R"("subject":"Desk","to":1.)") },
    { "level as text", written(R"("subject":"Desk","from":"0.5")") },
    { "level misspelt", written(R"("subject":"Desk","from":nul)") },
    { "detail as a number", written(R"("subject":"Desk","detail":3)") },
    { "detail as an object", written(R"("subject":"Desk","detail":{"started":"1999-01-01T00:00:00Z"})") },
    { "not an object", R"(["x"])" },
    { "empty object", "{}" },
    { "trailing comma", written(R"("subject":"Desk")").replace(R"("changes":1})", R"("changes":1,})") },
    { "cut short", R"({"id":"x","kind":"sound","subj)" },
    { "cut inside a date", R"({"id":"x","kind":"sound","subject":"s","started":"2025-03-04T05:06)" },
    { "no text", "" },
};

QList<ActivityEntry> readEntries(const QByteArray& content, qint64 within, const QDateTime& now)
{
    // Each call has its own folder and log, so no state passes between windows. The entries are
    // returned by value and outlast the folder.
    QTemporaryDir folder;
    const QString path = folder.filePath("activity.jsonl");
    writeFile(path, content);
    ActivityLog log(path);
    // The log answers from the shorter of the window asked for and the days it keeps. 3650 lies
    // far above the largest window used here, 365, so the window alone decides.
    log.setKeepDays(3650);
    return log.entries(within, now);
}

} // namespace

TEST(ActivityEntryDecoding, TheQuickReaderReadsAsTheGeneralOneOrLeavesTheLine)
{
    // Counts the lines the quick reader took, for the check after the loop.
    int quick = 0;
    for (const Case& c : cases) {
        const std::optional<ActivityEntry> general = ActivityEntryDecoding::readAnyForm(c.line);
        const std::optional<ActivityEntry> fast = ActivityEntryDecoding::readWrittenForm(c.line);
        const std::optional<ActivityEntry> either = ActivityEntry::fromJsonLine(c.line);
        // The public way in has to give the reference's answer whichever reader handled the line.
        EXPECT_EQ(either, general) << c.label;
        // Leaving a line is allowed and checks nothing further; only a line that was taken has to
        // match.
        if (fast) {
            ++quick;
            EXPECT_EQ(fast, general) << c.label;
            // QDateTime's == compares the moment alone, so 06:06:07+01:00 equals 05:06:07Z. How
            // the time is held has to be compared separately.
            EXPECT_EQ(fast->started.timeSpec(), general->started.timeSpec()) << c.label;
            EXPECT_EQ(fast->ended.timeSpec(), general->ended.timeSpec()) << c.label;
        }
        if (general) {
            // Times written with an offset also come back as UTC.
            EXPECT_EQ(general->started.timeSpec(), Qt::UTC) << c.label;
            // The cut-off on each side of the start, and at it.
            const qint64 started = general->started.toMSecsSinceEpoch();
            for (const qint64 since : { started - 1000, started, started + 1000 }) {
                // The cut-off itself is included: a line started exactly at it, or a second after
                // it, is returned, and one started a second before it is not.
                const std::optional<ActivityEntry> expected
                    = since <= started ? general : std::optional<ActivityEntry>();
                EXPECT_EQ(ActivityEntryDecoding::readStartedSince(c.line, since), expected)
                    << c.label << " since " << since - started;
            }
        } else {
            // The lowest possible cut-off lets every time through, so an empty answer can only
            // mean that the line does not read.
            EXPECT_EQ(ActivityEntryDecoding::readStartedSince(c.line, std::numeric_limits<qint64>::min()),
                std::nullopt)
                << c.label;
        }
    }
    // The quick reader takes the common lines; the table is not all left to the general one.
    EXPECT_GE(quick, 10);
    // The first row has the log's own form. If the quick reader left even that, the comparisons
    // above would pass without testing it.
    EXPECT_TRUE(ActivityEntryDecoding::readWrittenForm(cases[0].line).has_value());
}

TEST(ActivityEntryDecoding, EntriesAreTheReadableLinesSinceTheCutOffInTheStableOrder)
{
    // Noon UTC, so that cut-offs a whole number of days back fall on the same hour as the
    // ascending lines.
    const QDateTime now(QDate(2025, 3, 10), QTime(12, 0), Qt::UTC);
    // Each line gets an id of its own, so comparing entries also shows when two with the same
    // start have changed places.
    const auto lineAt = [](const QDateTime& started, const char* subject) {
        ActivityEntry entry { ActivityEntry::newId(), ActivityKind::preset, subject, {}, {}, {}, started,
            started, 1 };
        return *entry.toJsonLine() + '\n';
    };
    QByteArray content;
    // Oldest first as the log writes, then a run newest first, times repeated, an offset start on either
    // side of each cut-off, and lines that do not read.
    for (int day = 40; day >= 0; day -= 3)
        content += lineAt(now.addDays(-day), "ascending");
    // Seven seconds short of whole days, so these lines share no start with the ascending run,
    // which covers days 40, 37 and so on down to 1. Days 7 and 1 of that run lie exactly on a
    // cut-off where the local clock has not changed in between.
    for (int day = 0; day <= 40; day += 4)
        content += lineAt(now.addDays(-day).addSecs(-7), "descending");
    // The same moment twice: the file's order has to decide, with "tie" ahead of "tie after".
    content += lineAt(now.addDays(-2), "tie") + lineAt(now.addDays(-2), "tie after");
    // 12:30+01:00 is 11:30 UTC, half an hour before noon on 3 March, the seven-day cut-off counted
    // in UTC. Compared by its local digits it would wrongly seem to be after it.
    content
        += R"({"id":"x","kind":"sound","subject":"offset old","started":"2025-03-03T12:30:00+01:00","ended":"2025-03-04T05:06:07Z","changes":1})"
           "\n";
    // 13:30+01:00 is 12:30 UTC, half an hour after that same cut-off.
    content
        += R"({"id":"y","kind":"sound","subject":"offset new","started":"2025-03-03T13:30:00+01:00","ended":"2025-03-04T05:06:07Z","changes":1})"
           "\n";
    // One object lacks most of its keys, one line is not JSON, and one is empty. None may show up
    // or stop the reading.
    content += "{\"id\":\"z\",\"started\":\"2025-03-09T12:00:00Z\"}\n not json\n\n";

    for (const qint64 within : { 1, 7, 30, 365 }) {
        // The expected list is made the plain way: each line is read in full, filtered, then
        // sorted, with no assumption about the order of the file.
        QList<ActivityEntry> expected;
        for (const QByteArray& text : content.split('\n')) {
            const std::optional<ActivityEntry> entry = ActivityEntryDecoding::readAnyForm(text);
            // Days are counted back in local time, because the log's days are calendar days and
            // may last 23 or 25 hours where clocks change.
            if (entry && entry->started >= now.toLocalTime().addDays(-within))
                expected.append(*entry);
        }
        // Newest first. The sort has to be stable to keep lines with equal starts in file order.
        std::stable_sort(expected.begin(), expected.end(),
            [](const ActivityEntry& a, const ActivityEntry& b) { return a.started > b.started; });
        EXPECT_EQ(readEntries(content, within, now), expected) << within << " days";
    }
}
