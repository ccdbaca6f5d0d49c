/*
 * Checks how one activity entry is turned into what a row displays: a symbol, a headline,
 * percentages and a time or time range. Most cases are tables of an input and its exact expected
 * text, run through static functions that depend only on their arguments, so no case relies on an
 * earlier one. Locale and time zone are passed in, which keeps the results independent of the
 * machine's settings. Levels that are not between 0 and 1 run through several tests, from the
 * parsed log line to the finished headline.
 */
#include "Settings/ActivityRow.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <limits>

namespace Lumivane {
namespace {

// Builds an entry with only the parts a headline depends on left open. Start and end are the same
// instant and the change count is 1, so a test about times has to overwrite those fields itself.
ActivityEntry entryOf(ActivityKind kind, std::optional<double> from, std::optional<double> to,
    std::optional<QString> detail = std::nullopt)
{
    const QDateTime at(QDate(2026, 1, 6), QTime(14, 5), QTimeZone::utc());
    return { QStringLiteral("ID"), kind, QStringLiteral("Studio"), from, to, std::move(detail), at, at, 1 };
}

TEST(ActivityRowTest, EachKindHasItsSymbol)
{
    // The table is written out by hand and nothing here walks the enum, so a new kind goes
    // untested until it gets a line of its own.
    const std::pair<ActivityKind, const char*> cases[] = {
        { ActivityKind::brightness, "sun.max" },
        { ActivityKind::volume, "speaker.wave.2" },
        { ActivityKind::contrast, "circle.righthalf.filled" },
        { ActivityKind::preset, "square.grid.2x2" },
        { ActivityKind::schedule, "clock" },
        { ActivityKind::displayConnected, "cable.connector" },
        { ActivityKind::displayDisconnected, "cable.connector.slash" },
        { ActivityKind::capabilityChanged, "arrow.triangle.2.circlepath" },
        { ActivityKind::softwareDimming, "circle.lefthalf.filled" },
        { ActivityKind::restoredAfterWake, "bed.double" },
        { ActivityKind::gammaRecovered, "exclamationmark.triangle" },
        { ActivityKind::sound, "hifispeaker" },
        { ActivityKind::input, "rectangle.connected.to.line.below" },
        { ActivityKind::roomLight, "light.max" },
        { ActivityKind::extraBrightness, "sun.max.trianglebadge.exclamationmark" },
    };
    for (const auto& [kind, symbol] : cases)
        EXPECT_EQ(ActivityRow::symbol(kind), QString::fromUtf8(symbol)) << rawValue(kind).toStdString();
}

TEST(ActivityRowTest, HeadlineOfEveryKind)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Passed as the detail of an input entry, where it becomes the end of the sentence. The same
    // kind without a detail falls back to the bare subject, with no colon or "switched to" left
    // dangling.
    const QString hdmi = QStringLiteral("HDMI 2");
    // Level kinds read "from → to" unless `from` is absent or both ends round to the same
    // percentage: 0.751 and 0.749 both give 75, hence "to 75%". That choice can't be made by
    // comparing the finished texts: NaN to NaN keeps the long form although both ends read "an
    // unknown level", while 1e300 to 1e300 takes the short one. NaN is unequal even to itself. For
    // moments, whether the detail appears depends on the kind: sound shows it, capabilityChanged
    // leaves it out.
    const struct
    {
        ActivityEntry entry;
        const char* headline;
    } cases[] = {
        // The six levels, in the long form.
        { entryOf(ActivityKind::brightness, 0.4, 0.75), "Studio: brightness 40% → 75%" },
        { entryOf(ActivityKind::volume, 0.4, 0.755), "Studio: volume 40% → 76%" },
        { entryOf(ActivityKind::contrast, 0.5, 0.25), "Studio: contrast 50% → 25%" },
        { entryOf(ActivityKind::softwareDimming, 1.0, 0.0), "Studio: software dimming 100% → 0%" },
        { entryOf(ActivityKind::roomLight, 0.125, 0.005),
            "Studio: brightness from the room's light 13% → 1%" },
        { entryOf(ActivityKind::extraBrightness, 0.0, 0.3), "Studio: extra brightness 0% → 30%" },
        // The short form: no `from`, or a change that rounds to nothing.
        { entryOf(ActivityKind::brightness, std::nullopt, 0.75), "Studio: brightness to 75%" },
        { entryOf(ActivityKind::brightness, 0.751, 0.749), "Studio: brightness to 75%" },
        { entryOf(ActivityKind::brightness, std::nullopt, std::nullopt),
            "Studio: brightness to an unknown level" },
        { entryOf(ActivityKind::brightness, 0.4, std::nullopt), "Studio: brightness 40% → an unknown level" },
        // Numbers from a log edited by hand: never rounded, shown as unknown.
        { entryOf(ActivityKind::brightness, std::nullopt, 1e300), "Studio: brightness to an unknown level" },
        { entryOf(ActivityKind::brightness, 1e300, 1e300), "Studio: brightness to an unknown level" },
        { entryOf(ActivityKind::brightness, -5, 0.5), "Studio: brightness an unknown level → 50%" },
        { entryOf(ActivityKind::volume, 0.5, -5), "Studio: volume 50% → an unknown level" },
        { entryOf(ActivityKind::contrast, 0.5, 1.0000001), "Studio: contrast 50% → an unknown level" },
        { entryOf(ActivityKind::brightness, nan, nan),
            "Studio: brightness an unknown level → an unknown level" },
        { entryOf(ActivityKind::brightness, 0.2, infinity), "Studio: brightness 20% → an unknown level" },
        { entryOf(ActivityKind::brightness, -infinity, 0.2), "Studio: brightness an unknown level → 20%" },
        // Moments.
        { entryOf(ActivityKind::preset, std::nullopt, std::nullopt), "Applied the Studio preset" },
        { entryOf(ActivityKind::schedule, std::nullopt, std::nullopt), "Studio fired on schedule" },
        { entryOf(ActivityKind::displayConnected, std::nullopt, std::nullopt), "Studio connected" },
        { entryOf(ActivityKind::displayDisconnected, std::nullopt, std::nullopt), "Studio disconnected" },
        { entryOf(ActivityKind::capabilityChanged, std::nullopt, std::nullopt, QStringLiteral("Now answers")),
            "Studio" },
        { entryOf(ActivityKind::restoredAfterWake, std::nullopt, std::nullopt), "Restored after sleep" },
        { entryOf(ActivityKind::gammaRecovered, std::nullopt, std::nullopt),
            "Undid a software dim left behind by a crash" },
        { entryOf(ActivityKind::sound, std::nullopt, std::nullopt, QStringLiteral("made active")),
            "Studio: made active" },
        { entryOf(ActivityKind::sound, std::nullopt, std::nullopt), "Studio" },
        { entryOf(ActivityKind::input, std::nullopt, std::nullopt, hdmi), "Studio: switched to HDMI 2" },
        { entryOf(ActivityKind::input, std::nullopt, std::nullopt), "Studio" },
    };
    // The expected texts hold a non-ASCII arrow, so they are decoded as UTF-8 before the
    // comparison.
    for (const auto& [entry, headline] : cases)
        EXPECT_EQ(ActivityRow::headline(entry), QString::fromUtf8(headline)) << headline;
}

TEST(ActivityRowTest, PercentRoundsHalvesAwayFromZeroAndOnlyLevels)
{
    // The range is judged on the raw value, before rounding: -0.001 would round to 0 and still
    // reads as unknown. Both limits are included, and -0.0 counts as zero without showing a minus
    // sign. Halves go up, so 0.125 is 12.5 and becomes 13%, while 0.124 becomes 12%. Converting
    // something like 1e300 to an integer would be undefined behaviour in C++, one more reason for
    // the range to come first.
    const std::pair<std::optional<double>, const char*> cases[] = {
        { std::nullopt, "an unknown level" },
        { 0.0, "0%" },
        { -0.0, "0%" },
        { 0.004, "0%" },
        { 0.005, "1%" },
        { 0.125, "13%" },
        { 0.124, "12%" },
        { 1.0, "100%" },
        { 1.3, "an unknown level" },
        { -0.001, "an unknown level" },
        { 1e300, "an unknown level" },
        { -1e300, "an unknown level" },
        { std::numeric_limits<double>::quiet_NaN(), "an unknown level" },
        { std::numeric_limits<double>::infinity(), "an unknown level" },
    };
    for (const auto& [level, text] : cases)
        EXPECT_EQ(ActivityRow::percent(level), QString::fromUtf8(text)) << text;
}

TEST(ActivityRowTest, AHandEditedLineOutOfRangeReadsAsUnknown)
{
    // A line whose levels are numbers but no levels; one written as a string does not read at all.
    const auto entry = ActivityEntry::fromJsonLine(
        R"({"id":"A","kind":"brightness","subject":"Studio","from":-5,"to":1e300,)"
        R"("started":"2026-01-06T14:05:00Z","ended":"2026-01-06T14:05:00Z","changes":1})");
    // Has to stop the test on failure, since dereferencing an empty optional below would be
    // undefined. It also shows that the parser accepts numbers outside the range and leaves it to
    // the display to call them unknown.
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(ActivityRow::headline(*entry),
        QStringLiteral("Studio: brightness an unknown level → an unknown level"));
    // JSON has no NaN literal, so it can only arrive as a quoted string. A level of the wrong type
    // rejects the whole line; it is not treated as a missing `from`.
    EXPECT_FALSE(ActivityEntry::fromJsonLine(
        R"({"id":"A","kind":"brightness","subject":"Studio","from":"NaN","to":0.5,)"
        R"("started":"2026-01-06T14:05:00Z","ended":"2026-01-06T14:05:00Z","changes":1})")
                     .has_value());
}

TEST(ActivityRowTest, WhenShowsARangeOnlyForSeveralChangesOrAMinuteThatReadsDifferently)
{
    const QTimeZone berlin("Europe/Berlin");
    const QLocale twelve(QLocale::English, QLocale::UnitedStates);
    const QLocale twentyFour(QLocale::German, QLocale::Germany);
    // Starting ten seconds into the minute separates elapsed time from the minute displayed: 50
    // seconds are enough to reach 14:06.
    const QDateTime start(QDate(2026, 1, 6), QTime(14, 5, 10), berlin);
    // "2:05" is four characters long, so index 4 is whatever separates it from PM. It is taken
    // from the locale because that character may be a plain or a narrow no-break space, depending
    // on the locale data.
    const QString space = twelve.toString(QTime(14, 5), QLocale::ShortFormat).mid(4, 1);
    const QString pm = space + QStringLiteral("PM");
    // A range needs two things: several changes or at least 60 seconds, and ends that read
    // differently. One change over 59 seconds ends at 14:06:09 but stays a single time; three
    // changes over 55 seconds end at 14:06:05 and give a range. Two changes over 30 seconds end at
    // 14:05:40, so both ends read the same and one is shown. The ten-hour case passes midnight and
    // still shows no date.
    const struct
    {
        qint64 seconds;
        qint64 changes;
        QString twelveHour;
        QString twentyFourHour;
    } cases[] = {
        { 0, 1, QStringLiteral("2:05") + pm, QStringLiteral("14:05") },
        { 59, 1, QStringLiteral("2:05") + pm, QStringLiteral("14:05") },
        // A minute or more: a range, unless both ends read the same.
        { 60, 1, QStringLiteral("2:05") + pm + u'–' + QStringLiteral("2:06") + pm,
            QStringLiteral("14:05–14:06") },
        { 120, 1, QStringLiteral("2:05") + pm + u'–' + QStringLiteral("2:07") + pm,
            QStringLiteral("14:05–14:07") },
        // Several changes.
        { 30, 2, QStringLiteral("2:05") + pm, QStringLiteral("14:05") },
        { 55, 3, QStringLiteral("2:05") + pm + u'–' + QStringLiteral("2:06") + pm,
            QStringLiteral("14:05–14:06") },
        { 3600 * 10, 40,
            QStringLiteral("2:05") + pm + u'–' + QStringLiteral("12:05") + space + QStringLiteral("AM"),
            QStringLiteral("14:05–00:05") },
    };
    for (const auto& c : cases) {
        // The levels are arbitrary, as only the times and the change count are varied here.
        ActivityEntry entry = entryOf(ActivityKind::brightness, 0.1, 0.2);
        entry.started = start;
        entry.ended = start.addSecs(c.seconds);
        entry.changes = c.changes;
        EXPECT_EQ(ActivityRow::when(entry, twelve, berlin), c.twelveHour) << c.seconds << " " << c.changes;
        EXPECT_EQ(ActivityRow::when(entry, twentyFour, berlin), c.twentyFourHour)
            << c.seconds << " " << c.changes;
    }

    // Times are read in the zone given, whatever zone the entry was made in.
    ActivityEntry utc = entryOf(ActivityKind::brightness, 0.1, 0.2);
    // Berlin is one hour ahead of UTC in January, so 14:05 UTC reads as 15:05.
    EXPECT_EQ(ActivityRow::when(utc, twentyFour, berlin), QStringLiteral("15:05"));
    // A locale whose short time has seconds (the C locale of a bare session) still reads to the minute.
    EXPECT_EQ(ActivityRow::when(utc, QLocale::c(), berlin), QStringLiteral("15:05"));
}

} // namespace
} // namespace Lumivane
