// Randomised damage to every file the core reads: each must end in its decoder's "unreadable" path
// (fallback, skipped line, unknown stamp), never in a crash, and what decodes must write back the same.

#include "LumivaneCore/ActivityEntry.h"
#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/Build.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/JSONCoding.h"
#include "LumivaneCore/JSONStore.h"
#include "LumivaneCore/WindowPlaces.h"
#include "Platform/Simulated/VirtualClock.h"
#include "common/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

using namespace Lumivane;
using namespace Lumivane::Testing;

namespace {

// Fixed, so that a failing round can be repeated. Each test adds its own offset, which keeps its
// sequence independent of the other tests and of the order they run in.
constexpr std::uint32_t seed = 20250304;

// Source of all random choices in a test. Every choice draws from the same generator, so adding or
// removing one draw shifts all the damage that follows.
class Damage
{
public:
    explicit Damage(std::uint32_t seed)
        : m_random(seed)
    { }

    // Gives 0 to bound - 1, as the distribution includes both ends. The bound must be at least 1,
    // so callers check for empty data first.
    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(m_random); }

    // One of several kinds of damage to raw bytes.
    QByteArray bytes(QByteArray data)
    {
        // Characters that steer a JSON parser, plus 0xff, which is not valid in UTF-8, and 0xc3,
        // which starts a two-byte character and is broken without its second byte.
        static const char characters[] = "{}[]\":,\\\0-+.eEntfTZ \n\xff\xc3";
        static const QByteArray interesting(characters, sizeof characters - 1); // with its NUL
        const int edits = 1 + below(3);
        for (int i = 0; i < edits; ++i) {
            // Worked out anew for each edit, because an earlier one may have shortened the data or
            // emptied it.
            const int at = data.isEmpty() ? 0 : below(int(data.size()));
            switch (below(5)) {
            case 0:
                data.truncate(at);
                break;
            case 1:
                // The random byte may equal the old one, so damaged data can come out unchanged.
                // The tests therefore accept that some rounds still decode.
                if (!data.isEmpty())
                    data[at] = char(below(256));
                break;
            case 2:
                data.insert(at, interesting[below(int(interesting.size()))]);
                break;
            case 3:
                // Removes up to seven bytes; a count that reaches past the end is cut short by Qt.
                data.remove(at, below(8));
                break;
            default:
                if (!data.isEmpty())
                    data[at] = interesting[below(int(interesting.size()))];
                break;
            }
        }
        return data;
    }

    // A value of some JSON type, often not the one expected.
    QJsonValue anyValue(int depth = 0)
    {
        // From depth 3 on the array and object cases are left out, which ends the recursion: a
        // value has at most three containers around it.
        switch (below(depth > 2 ? 7 : 9)) {
        case 0:
            return QJsonValue();
        case 1:
            return below(2) == 0;
        case 2:
            // Mostly fractions, of either sign: 1500 and 2 drawn give 500 / 3.
            return double(below(2001) - 1000) / double(1 + below(7));
        case 3:
            // Shifts by 62 at most, which stays positive in 64 bits but goes far beyond a 32-bit
            // integer.
            return QJsonValue(qint64(1) << below(63));
        case 4:
            return QStringLiteral("2025-03-04T05:06:07Z");
        case 5:
            return QStringLiteral("2025-03-04T05:06:07.5Z");
        case 6:
            return QString::fromUtf8(bytes("text"));
        case 7:
            return QJsonArray { anyValue(depth + 1) };
        default:
            return QJsonObject { { QStringLiteral("x"), anyValue(depth + 1) } };
        }
    }

    // Replaces, removes or adds one member somewhere inside the value.
    QJsonValue structure(const QJsonValue& value, int depth = 0)
    {
        // An empty object or array has no member to choose, so it falls through to the end and is
        // replaced as a whole, like a plain value.
        if (value.isObject() && !value.toObject().isEmpty()) {
            QJsonObject object = value.toObject();
            const QString key = object.keys().at(below(int(object.size())));
            // Below depth 3 the last case is dropped, so the descent through objects stops and the
            // change is made at this level.
            switch (below(depth > 3 ? 3 : 4)) {
            case 0:
                object.remove(key);
                break;
            case 1:
                object.insert(key, anyValue());
                break;
            case 2:
                object.insert(QStringLiteral("unexpected"), anyValue());
                break;
            default:
                object.insert(key, structure(object.value(key), depth + 1));
                break;
            }
            return object;
        }
        if (value.isArray() && !value.toArray().isEmpty()) {
            QJsonArray array = value.toArray();
            const int at = below(int(array.size()));
            // Replaces or alters one element; the array keeps its length.
            array[at] = below(2) == 0 ? anyValue() : structure(array.at(at), depth + 1);
            return array;
        }
        return anyValue();
    }

private:
    std::mt19937 m_random;
};

QByteArray compact(const QJsonValue& value)
{
    // A value that cannot be serialized becomes empty data, which the readers under test must cope
    // with as well.
    return JSONCoding::serialize(value, JSONCoding::Layout::compact).value_or(QByteArray());
}

WindowPlaces samplePlaces()
{
    WindowPlaces places;
    places.remember(QRectF(10, 20, 300, 200), "settings", "A", QRectF(0, 0, 1000, 800));
    // The same window on a second area that begins where the first ends, at x = 1000, so settings
    // has more than one place to write and read.
    places.remember(QRectF(1010, 20, 300, 200), "settings", "B", QRectF(1000, 0, 1000, 800));
    // Put in directly to have an entry whose optional part is empty.
    places.byWindow["report"] = { { { "A", WindowPlace { 1, 2, 3, 4 } } }, std::nullopt };
    return places;
}

TEST(CoreFilesFuzz, DamagedWindowPlacesFileEndsInTheFallbackAndSurvivesAside)
{
    Damage damage(seed);
    QTemporaryDir folder;
    VirtualClock clock;
    // The recorder gets a subfolder so that its own files do not appear in the file lists compared
    // below.
    FlightRecorder recorder(clock, folder.filePath("diagnostics"));
    const QString path = folder.filePath("window-places.json");
    const WindowPlaces fallback;
    const JSONStore<WindowPlaces> store(
        path, [&] { return fallback; }, recorder, clock);
    const QByteArray valid = *JSONCoding::serialize(samplePlaces().toJson(), JSONCoding::Layout::pretty);

    int rescued = 0;
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        // Even rounds mostly break the JSON itself. Odd rounds stay valid JSON with wrong or
        // missing members, and so reach the checks behind the parser.
        const QByteArray content
            = round % 2 == 0 ? damage.bytes(valid) : compact(damage.structure(samplePlaces().toJson()));
        writeFile(path, content);
        const QStringList before = QDir(folder.path()).entryList(QDir::Files);

        const WindowPlaces loaded = store.load();
        // Whether the file is still there tells which way load() went: unreadable content is moved
        // aside under another name.
        if (QFile::exists(path)) {
            // Read as it was: what decoded must be written back the same and read back equal.
            store.save(loaded);
            EXPECT_EQ(store.load(), loaded);
        } else {
            ++rescued;
            EXPECT_EQ(loaded, fallback);
            const QStringList after = QDir(folder.path()).entryList(QDir::Files);
            // One name goes and one comes. After five rescues there are six files before the load,
            // the five and the new one, and still six after it.
            ASSERT_EQ(after.size(), before.size());
            // The difference of the two lists finds the new name without assuming how it is
            // formed.
            const QStringList added = QSet<QString>(after.begin(), after.end())
                                          .subtract(QSet<QString>(before.begin(), before.end()))
                                          .values();
            ASSERT_EQ(added.size(), 1);
            EXPECT_EQ(readFile(folder.filePath(added.first())), content) << "the damaged file survives whole";
        }
        clock.advance(std::chrono::milliseconds(300)); // several rescues fall in one second
    }
    // Guards the test itself: if nearly every round still decoded, the rescue path would hardly be
    // tried.
    EXPECT_GT(rescued, 100);
}

TEST(CoreFilesFuzz, DamagedActivityLinesAreSkippedAndSweptAndWhatReadsRoundTrips)
{
    Damage damage(seed + 1);
    const QDateTime now(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::UTC);
    // The two samples fill opposite optional members: this one has both numbers and no text, the
    // next a text and no numbers.
    const ActivityEntry stretch { ActivityEntry::newId(), ActivityKind::brightness, "Desk", 0.3, 0.7, {},
        now.addSecs(-60), now, 8 };
    const ActivityEntry moment { ActivityEntry::newId(), ActivityKind::preset, "Evening", {}, {},
        QString("from the menu"), now.addSecs(-30), now.addSecs(-30), 1 };
    const QJsonObject stretchObject = QJsonDocument::fromJson(*stretch.toJsonLine()).object();

    QByteArray file;
    for (int round = 0; round < 3000; ++round) {
        const QByteArray line = round % 3 == 0 ? damage.bytes(*stretch.toJsonLine())
            : round % 3 == 1                   ? compact(damage.structure(stretchObject))
                                               : damage.bytes(*moment.toJsonLine());
        const std::optional<ActivityEntry> entry = ActivityEntry::fromJsonLine(line);
        if (entry) {
            const std::optional<QByteArray> again = entry->toJsonLine();
            // A level that JSON cannot hold is not written back at all.
            if (again) {
                // Compares entries and not bytes, since a damaged line may still read but be
                // written differently.
                EXPECT_EQ(ActivityEntry::fromJsonLine(*again), entry) << line.constData();
            }
        }
        // Every seventh round leaves out the line break and so joins its line to the next. The
        // readable lines of the file can therefore not be counted in this loop.
        file += line + (round % 7 == 0 ? "" : "\n");
    }

    QTemporaryDir folder;
    const QString path = folder.filePath("activity.jsonl");
    writeFile(path, file);
    ActivityLog log(path);
    // A limit of 36,500 days keeps the age of the samples from mattering, so that the sweep is
    // judged by which lines it can read.
    log.setKeepDays(365 * 100);
    // Must be read before the sweep, which rewrites the file.
    const QList<ActivityEntry> before = log.entries(365 * 100, now);
    log.sweep(now);
    const QByteArray swept = readFile(path);
    int lines = 0;
    for (const QByteArray& line : swept.split('\n')) {
        if (line.isEmpty())
            continue;
        ++lines;
        EXPECT_TRUE(ActivityEntry::fromJsonLine(line).has_value()) << "a line that survived a sweep reads";
    }
    EXPECT_EQ(log.entries(365 * 100, now).size(), lines);
    EXPECT_EQ(lines, before.size()) << "the sweep keeps exactly the lines that read";
}

TEST(CoreFilesFuzz, HostileDiagnosticsFileIsAppendedToAndTrimmedWithoutHarm)
{
    Damage damage(seed + 2);
    QTemporaryDir folder;
    VirtualClock clock;
    // One recorder serves all rounds, so it has to cope with its file being replaced between two
    // records.
    FlightRecorder recorder(clock, folder.path());
    const QString path = folder.filePath("diagnostics.jsonl");

    for (int round = 0; round < 40; ++round) {
        QByteArray content;
        // Even rounds have 0 to 9 lines, odd ones 4400 to 4599, so that the long files fall on
        // both sides of the limit checked below.
        const int lines = round % 2 == 0 ? damage.below(10) : 4400 + damage.below(200);
        for (int i = 0; i < lines; ++i)
            content += damage.bytes(R"({"at":"2025-03-04T05:06:07Z","event":"probed"})") + '\n';
        // Nothing is added after this piece, so the next record usually meets an unfinished last
        // line.
        content += damage.bytes("no line break at the end \xff");
        writeFile(path, content);

        recorder.record("after-damage", { { "round", QString::number(round) } });
        // The record has to be in the file before it is read back.
        recorder.flush();
        const QByteArray result = readFile(path);
        ASSERT_TRUE(result.endsWith('\n'));
        EXPECT_LE(result.count('\n'), 4501);
        // The final line break is taken off first, as split() would otherwise give an empty last
        // piece. The round number shows that the newest record survived the trimming.
        const QByteArray last = result.left(result.size() - 1).split('\n').last();
        EXPECT_TRUE(last.contains(R"("round":")" + QByteArray::number(round))) << round;
    }
}

TEST(CoreFilesFuzz, DamagedDatesAndStampsReadAsNothingOrUnknown)
{
    Damage damage(seed + 3);
    const QByteArray stamp
        = R"({"sha":"4f2c9e1+","subject":"s","committed":"2025-03-04T05:06:07+01:00","branch":"main","built_at":"2025-03-04T05:06:07Z"})";
    const QJsonObject stampObject = QJsonDocument::fromJson(stamp).object();
    for (int round = 0; round < 3000; ++round) {
        const QString text = QString::fromUtf8(damage.bytes("2025-03-04T05:06:07+01:00"));
        const std::optional<QDateTime> date = JSONCoding::parseDate(text);
        if (date) {
            EXPECT_TRUE(date->isValid());
            // QDateTime compares moments, so the text written back may differ from the damaged one
            // as long as it means the same time.
            EXPECT_EQ(JSONCoding::parseDate(JSONCoding::dateText(*date)), date) << text.toStdString();
        }

        const Build::Stamp decoded = Build::Stamp::decode(
            round % 2 == 0 ? damage.bytes(stamp) : compact(damage.structure(stampObject)));
        // A damaged stamp may still decode, for instance when only a letter of the subject
        // changed, so the values themselves are not compared.
        if (decoded != Build::Stamp::unknown()) {
            // Never a mixture: every member came from the stamp.
            EXPECT_FALSE(decoded.branch == "unknown" && decoded.sha != "unknown");
        }
        (void)JSONCoding::parse(damage.bytes(stamp));
    }
}

} // namespace
