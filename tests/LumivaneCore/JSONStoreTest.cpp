/*
 * Checks how a store keeps one JSON value in a file. Loading a missing file gives the fallback and
 * leaves no trace, while an unreadable one is moved aside under a dated name, reported to the
 * recorder and replaced by the fallback in memory. When that move fails, the file stays and saving
 * is refused until it is readable again or gone. The fixture directs the support folder to a
 * temporary one and gives its stores a shared recorder and a virtual clock, so file names and
 * events can be compared exactly. Support paths and the parsing of numbers are covered along the
 * way.
 */
#include "LumivaneCore/JSONStore.h"

#include "LumivaneCore/FileError.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/LumivanePaths.h"
#include "Platform/Simulated/VirtualClock.h"
#include "common/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <limits>
#include <sys/resource.h>

using namespace Lumivane;
using namespace Lumivane::Testing;

namespace {

// A small value with a date, coded the way the application's own types are.
struct Sample
{
    QString name;
    QDateTime when;
    double level = 0;

    // The round trip tests rely on this comparing every member, the date included.
    bool operator==(const Sample&) const = default;

    // Has no way to report a failure, so an invalid date or a NaN is put in as it is and has to
    // surface when the store saves.
    QJsonValue toJson() const
    {
        return QJsonObject { { "name", name }, { "when", JSONCoding::encodeDate(when) }, { "level", level } };
    }

    // All three members are required, and members with other names are ignored. Calling toObject()
    // on something that is no object gives an empty one, so the lookups before the check do no
    // harm.
    static std::optional<Sample> fromJson(const QJsonValue& json)
    {
        const QJsonObject object = json.toObject();
        const auto name = JSONCoding::decodeString(object.value("name"));
        const auto when = JSONCoding::decodeDate(object.value("when"));
        const auto level = JSONCoding::decodeNumber(object.value("level"));
        if (!json.isObject() || !name || !when || !level)
            return std::nullopt;
        return Sample { *name, *when, *level };
    }
};

const QDateTime fixedTime(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::UTC);

class JSONStoreTest : public testing::Test
{
protected:
    // The variable belongs to the whole process, so TearDown has to clear it; otherwise later
    // tests would be sent to a folder that no longer exists.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        qputenv("LUMIVANE_SUPPORT_DIR", folder.path().toUtf8());
    }
    void TearDown() override { qunsetenv("LUMIVANE_SUPPORT_DIR"); }

    QString path(const QString& name) const { return folder.filePath(name); }

    // The fallback is captured by value, so the store does not depend on the argument living on.
    // Stores made here share the fixture's recorder, which is how events() sees the rescues of all
    // of them.
    template<typename T>
    JSONStore<T> store(const QString& name, T fallback = {})
    {
        return JSONStore<T>(
            path(name), [fallback] { return fallback; }, recorder, clock);
    }

    // The events written so far, each as its JSON object.
    QList<QJsonObject> events()
    {
        // Without the flush, an event that was just recorded might be missing from the file.
        recorder.flush();
        QList<QJsonObject> result;
        for (const QByteArray& line : readFile(path("diagnostics.jsonl")).split('\n')) {
            if (!line.isEmpty())
                result.append(QJsonDocument::fromJson(line).object());
        }
        return result;
    }

    QStringList files() const { return QDir(folder.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir folder;
    VirtualClock clock { fixedTime };
    FlightRecorder recorder { clock, folder.path() };
};

TEST_F(JSONStoreTest, SupportFolderComesFromTheEnvironmentWhenSetAndNotEmpty)
{
    EXPECT_EQ(LumivanePaths::support(), folder.path());
    EXPECT_EQ(LumivanePaths::settings(), path("settings.json"));

    const QString standard = QDir::homePath() + "/.local/share/Lumivane";
    // A variable that is set but empty must count the same as one that is not set, which the last
    // check repeats after removing it.
    qputenv("LUMIVANE_SUPPORT_DIR", "");
    // The expectation follows the machine the test runs on: a non-empty XDG_DATA_HOME is the base,
    // and otherwise .local/share in the home folder.
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    EXPECT_EQ(LumivanePaths::support(), dataHome.isEmpty() ? standard : dataHome + "/Lumivane");
    qunsetenv("LUMIVANE_SUPPORT_DIR");
    EXPECT_EQ(LumivanePaths::support(), dataHome.isEmpty() ? standard : dataHome + "/Lumivane");
}

TEST_F(JSONStoreTest, EveryFileLivesInTheSupportFolderUnderItsOwnName)
{
    // Function pointers let the loop call each getter after SetUp has chosen the folder, and let a
    // failure name its file.
    const std::pair<QString (*)(), const char*> cases[] = {
        { LumivanePaths::settings, "settings.json" },
        { LumivanePaths::presets, "presets.json" },
        { LumivanePaths::schedules, "schedules.json" },
        { LumivanePaths::activity, "activity.jsonl" },
        { LumivanePaths::diagnostics, "diagnostics.jsonl" },
        { LumivanePaths::gammaJournal, "gamma-journal.json" },
        { LumivanePaths::schedulesChecked, "schedules-checked.json" },
        { LumivanePaths::windowPlaces, "window-places.json" },
    };
    for (const auto& [getter, name] : cases)
        EXPECT_EQ(getter(), path(name)) << name;
}

TEST_F(JSONStoreTest, EnsureCreatesMissingParentsAndFailsOnAFile)
{
    qputenv("LUMIVANE_SUPPORT_DIR", path("a/b/c").toUtf8());
    EXPECT_NO_THROW(LumivanePaths::ensure());
    EXPECT_TRUE(QFileInfo(path("a/b/c")).isDir());
    // The folder exists by now, and calling again must not be an error.
    EXPECT_NO_THROW(LumivanePaths::ensure());

    writeFile(path("plain"), "x");
    qputenv("LUMIVANE_SUPPORT_DIR", path("plain/sub").toUtf8());
    EXPECT_THROW(LumivanePaths::ensure(), FileError);
}

TEST_F(JSONStoreTest, MissingFileGivesTheFallbackAndCreatesNothing)
{
    // Even the parent folder is missing. A first start looks like this, so loading must neither
    // create it nor report damage.
    const QString absent = path("absent/settings.json");
    const JSONStore<Sample> store(
        absent,
        [] {
            return Sample { "fallback", {}, 0.5 };
        },
        recorder, clock);
    EXPECT_EQ(store.load().name, "fallback");
    EXPECT_FALSE(QFileInfo::exists(path("absent")));
    EXPECT_TRUE(events().isEmpty());
}

TEST_F(JSONStoreTest, ValuesRoundTripThroughPrettySortedFiles)
{
    const Sample sample { "Desk \"left\"", fixedTime, 0.25 };
    const auto single = store<Sample>("settings.json");
    single.save(sample);
    EXPECT_EQ(single.load(), sample);
    // The members come out sorted by name, not in the order in which toJson lists them, and the
    // text ends in a line break.
    EXPECT_EQ(readFile(path("settings.json")),
        "{\n    \"level\": 0.25,\n    \"name\": \"Desk \\\"left\\\"\",\n    \"when\": "
        "\"2025-03-04T05:06:07Z\"\n}\n");

    const QList<Sample> list { sample, { "other", fixedTime.addDays(1), 1 } };
    const auto many = store<QList<Sample>>("presets.json");
    many.save(list);
    EXPECT_EQ(many.load(), list);

    const auto checked = store<QDateTime>("schedules-checked.json");
    // Dates are stored in whole seconds, so the extra 900 milliseconds are lost and the value
    // loads as fixedTime. The file also shows that the root may be a bare string.
    checked.save(fixedTime.addMSecs(900));
    EXPECT_EQ(readFile(path("schedules-checked.json")), "\"2025-03-04T05:06:07Z\"\n");
    EXPECT_EQ(checked.load(), fixedTime);
    EXPECT_TRUE(events().isEmpty());
}

TEST_F(JSONStoreTest, UnreadableFileIsMovedAsideUnderADatedNameAndReported)
{
    // The cases fail at different stages: some are no JSON at all, others parse but have the wrong
    // root, a wrong type or a missing member. Fractional seconds are refused, although saving
    // merely drops them.
    const std::pair<const char*, QByteArray> cases[] = {
        { "not JSON", "not json at all" },
        { "empty", "" },
        { "wrong root", "[]" },
        { "wrong type", R"({"name": 5, "when": "2025-03-04T05:06:07Z", "level": 1})" },
        { "missing field", R"({"name": "x", "level": 1})" },
        { "fractional seconds", R"({"name": "x", "when": "2025-03-04T05:06:07.5Z", "level": 1})" },
        { "cut short", R"({"name": "x", "when": "2025-03-04T05:06:07Z", "lev)" },
    };
    for (const auto& [label, content] : cases) {
        SCOPED_TRACE(label);
        // Each case has its own folder and recorder. The clock stands still, so in a shared folder
        // the rescue names would collide and the events would add up.
        QTemporaryDir caseFolder;
        FlightRecorder caseRecorder(clock, caseFolder.path());
        const QString file = caseFolder.filePath("settings.json");
        writeFile(file, content);

        const JSONStore<Sample> store(
            file,
            [] {
                return Sample { "defaults", {}, 0 };
            },
            caseRecorder, clock);
        EXPECT_EQ(store.load().name, "defaults");
        EXPECT_FALSE(QFileInfo::exists(file));
        // The time in the name has hyphens where the date format has colons, and the content is
        // moved unchanged.
        EXPECT_EQ(readFile(caseFolder.filePath("settings.broken-2025-03-04T05-06-07Z.json")), content);

        caseRecorder.flush();
        const QList<QByteArray> lines = readFile(caseFolder.filePath("diagnostics.jsonl")).split('\n');
        ASSERT_EQ(lines.size(), 2); // one line and the empty piece after its "\n"
        const QJsonObject event = QJsonDocument::fromJson(lines[0]).object();
        EXPECT_EQ(event.value("event"), "settings-unreadable");
        EXPECT_EQ(event.value("file"), "settings.json");
        EXPECT_EQ(event.value("moved-to"), "settings.broken-2025-03-04T05-06-07Z.json");
        EXPECT_FALSE(event.value("error").toString().isEmpty());
    }
}

TEST_F(JSONStoreTest, RescueNameDropsTheLastExtensionAndEndsInJson)
{
    const std::pair<const char*, const char*> cases[] = {
        { "settings.json", "settings.broken-2025-03-04T05-06-07Z.json" },
        { "presets.json", "presets.broken-2025-03-04T05-06-07Z.json" },
        { "activity.jsonl", "activity.broken-2025-03-04T05-06-07Z.json" },
        { "a.b.txt", "a.b.broken-2025-03-04T05-06-07Z.json" },
        { "noextension", "noextension.broken-2025-03-04T05-06-07Z.json" },
        { ".hidden", ".hidden.broken-2025-03-04T05-06-07Z.json" },
    };
    // The added 999 milliseconds must not show in the name. Only the last extension goes, so
    // "a.b.txt" keeps "a.b", and the leading dot of ".hidden" does not start an extension.
    for (const auto& [name, rescued] : cases)
        EXPECT_EQ(JSONStoreFile::rescueName(name, fixedTime.addMSecs(999)), rescued) << name;
}

TEST_F(JSONStoreTest, EveryStoreReportsItsRescueAsSettingsUnreadable)
{
    // The event keeps its name even for presets, so only its "file" member tells which store was
    // affected.
    writeFile(path("presets.json"), "{");
    EXPECT_TRUE(store<QList<Sample>>("presets.json").load().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(path("presets.broken-2025-03-04T05-06-07Z.json")));
    const auto recorded = events();
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded[0].value("event"), "settings-unreadable");
    EXPECT_EQ(recorded[0].value("file"), "presets.json");
}

TEST_F(JSONStoreTest, TwoRescuesWithinOneSecondKeepBothDamagedFiles)
{
    const auto settings = store<Sample>("settings.json");
    writeFile(path("settings.json"), "first damage");
    settings.load();
    // 400 milliseconds later it is still 05:06:07, so both rescues ask for the same name and the
    // second has to get the suffix -2.
    clock.advance(std::chrono::milliseconds(400));
    writeFile(path("settings.json"), "second damage");
    settings.load();

    EXPECT_EQ(readFile(path("settings.broken-2025-03-04T05-06-07Z.json")), "first damage");
    EXPECT_EQ(readFile(path("settings.broken-2025-03-04T05-06-07Z-2.json")), "second damage");
    EXPECT_FALSE(QFileInfo::exists(path("settings.json")));
    const auto recorded = events();
    ASSERT_EQ(recorded.size(), 2);
    EXPECT_EQ(recorded[1].value("moved-to"), "settings.broken-2025-03-04T05-06-07Z-2.json");
}

TEST_F(JSONStoreTest, DamagedFileThatCannotBeMovedIsNeverOverwritten)
{
    // A name so long that the rescue name no longer fits the file system's limit: the move fails.
    const QString longName = QString(230, u'x') + ".json";
    // The name itself has 235 characters and fits the usual limit of 255. The rescue name adds 28
    // for ".broken-" and the date, which makes 263.
    writeFile(path(longName), "damaged");
    const auto damaged = store<Sample>(longName, Sample { "defaults", fixedTime, 0 });

    EXPECT_EQ(damaged.load().name, "defaults");
    EXPECT_EQ(readFile(path(longName)), "damaged");
    const auto recorded = events();
    // The rescue is reported first with the name it was meant to get, then a second event says
    // that the file stayed where it was.
    ASSERT_EQ(recorded.size(), 2);
    EXPECT_EQ(recorded[0].value("event"), "settings-unreadable");
    EXPECT_EQ(recorded[0].value("moved-to"), QString(230, u'x') + ".broken-2025-03-04T05-06-07Z.json");
    EXPECT_EQ(recorded[1].value("event"), "broken-file-kept");
    EXPECT_EQ(recorded[1].value("file"), longName);

    // Saving now would destroy the only copy of the damaged content, so it must fail.
    EXPECT_THROW(damaged.save(Sample { "new", fixedTime, 1 }), FileError);
    EXPECT_EQ(readFile(path(longName)), "damaged");

    // Mended by hand, it is an ordinary file again and may be replaced.
    const QByteArray mended = R"({"name": "mended", "when": "2025-03-04T05:06:07Z", "level": 0})";
    writeFile(path(longName), mended);
    // There is no load between the mending and this save, so the store has to judge the file as it
    // is now and not by what the last load found.
    EXPECT_NO_THROW(damaged.save(Sample { "newer", fixedTime, 1 }));
    EXPECT_EQ(damaged.load().name, "newer");

    writeFile(path(longName), "damaged again");
    EXPECT_EQ(damaged.load().name, "defaults");
    EXPECT_THROW(damaged.save(Sample { "new", fixedTime, 1 }), FileError);

    // Once the damaged file is gone (the user moved it away), saving works again.
    QFile::rename(path(longName), path("kept-by-hand.json"));
    // With nothing left at the path there is nothing to protect, and the store needs no new load
    // to notice.
    EXPECT_NO_THROW(damaged.save(Sample { "new", fixedTime, 1 }));
    EXPECT_EQ(damaged.load().name, "new");
}

TEST_F(JSONStoreTest, SavingAnInvalidDateFailsAndKeepsTheFileThatWasThere)
{
    // Written as it stood, the date would be read back as damage and the whole file moved aside.
    const auto checked = store<QDateTime>("schedules-checked.json");
    checked.save(fixedTime);
    const QByteArray before = readFile(path("schedules-checked.json"));
    // An empty QDateTime is invalid and has no text that could be read back.
    EXPECT_THROW(checked.save(QDateTime()), FileError);
    EXPECT_EQ(readFile(path("schedules-checked.json")), before);
    EXPECT_EQ(checked.load(), fixedTime);

    const auto many = store<QList<Sample>>("presets.json");
    const QList<Sample> kept { { "kept", fixedTime, 1 } };
    many.save(kept);
    // One undated element fails the save of the whole list; the valid one before it must not be
    // written alone.
    EXPECT_THROW(many.save({ { "kept", fixedTime, 1 }, { "undated", {}, 0 } }), FileError);
    EXPECT_EQ(many.load(), kept);

    EXPECT_TRUE(events().isEmpty());
    // The folder holds the two saved files and nothing else, so the failed saves left no
    // half-written file behind.
    EXPECT_EQ(files(), (QStringList { "presets.json", "schedules-checked.json" }));
}

TEST_F(JSONStoreTest, AByteOrderMarkBeforeTheJSONIsRead)
{
    // The mark stands in an ordinary literal of its own because a raw string would keep the \x
    // escapes as plain text.
    writeFile(path("settings.json"),
        "\xEF\xBB\xBF"
        R"({"name": "marked", "when": "2025-03-04T05:06:07Z", "level": 1})");
    EXPECT_EQ(store<Sample>("settings.json").load(), (Sample { "marked", fixedTime, 1 }));
    writeFile(path("schedules-checked.json"), "\xEF\xBB\xBF\"2025-03-04T05:06:07Z\"\n");
    EXPECT_EQ(store<QDateTime>("schedules-checked.json").load(), fixedTime);
    EXPECT_TRUE(events().isEmpty());
}

TEST(JSONCoding, NumbersBeyondADoublesRangeReadAsTheNearestDouble)
{
    const double infinity = std::numeric_limits<double>::infinity();
    // Too large becomes an infinity with its sign, too small becomes 0, and "1e400" inside quotes
    // stays a string. The last case is the largest finite double, which must come through
    // unchanged.
    const struct
    {
        QByteArray text;
        QJsonValue value;
    } cases[] = {
        { "[1e400, -1E+400, 1e-400, 2]", QJsonArray { infinity, -infinity, 0, 2 } },
        { R"({"a": {"b": [1e999]}, "c": "1e400"})",
            QJsonObject { { "a", QJsonObject { { "b", QJsonArray { infinity } } } }, { "c", "1e400" } } },
        { "\xEF\xBB\xBF 1e400", infinity },
        { "1.7976931348623157e308", 1.7976931348623157e308 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(JSONCoding::parse(c.text), c.value) << c.text.toStdString();

    // Still unreadable, and the error still points into the file as it is.
    const std::pair<QByteArray, const char*> broken[] = {
        { "[1e400, 1e400x]", "at offset 14" },
        { "[1e400, 01]", "at offset 10" },
        { "\xEF\xBB\xBF[1e400, }", "at offset 12" },
    };
    // The offset is that of the byte after the offending one, counted from 0. In the first text
    // the x is at 13, so 14 is reported; in the last the brace is at 11, because the three bytes
    // of the mark count too.
    for (const auto& [text, where] : broken) {
        QString error;
        EXPECT_EQ(JSONCoding::parse(text, &error), std::nullopt) << text.toStdString();
        // Only the end of the message is compared, so its wording may change.
        EXPECT_TRUE(error.endsWith(QString::fromUtf8(where))) << error.toStdString();
    }
}

TEST_F(JSONStoreTest, TheRescueRecordSaysWhichKeyWasWrongAndHow)
{
    // A wrong element is named by its index in the list, while a wrong root has no path to give.
    const std::pair<QByteArray, const char*> cases[] = {
        { R"(["2025-03-04T05:06:07Z", "yesterday"])", "[1]: unexpected value \"yesterday\"" },
        { R"({"a": "2025-03-04T05:06:07Z"})", "expected an array" },
    };
    for (const auto& [content, error] : cases) {
        writeFile(path("dates.json"), content);
        EXPECT_TRUE(store<QList<QDateTime>>("dates.json").load().isEmpty());
        const auto recorded = events();
        ASSERT_FALSE(recorded.isEmpty());
        // Events add up over the cases, so the newest one belongs to this case.
        EXPECT_EQ(recorded.last().value("error").toString(), QString::fromUtf8(error))
            << content.toStdString();
    }
}

TEST_F(JSONStoreTest, SaveRecreatesADeletedFolder)
{
    const QString nested = path("gone/settings.json");
    const JSONStore<Sample> store(
        nested, [] { return Sample {}; }, recorder, clock);
    // The folder is missing at the first save as well. The second uses the same store, so it must
    // not rely on having created the folder once.
    store.save(Sample { "one", fixedTime, 0 });
    ASSERT_TRUE(QDir(path("gone")).removeRecursively());
    store.save(Sample { "two", fixedTime, 0 });
    EXPECT_EQ(store.load().name, "two");
}

TEST_F(JSONStoreTest, FailedSaveLeavesThePreviousFileIntact)
{
    const auto settings = store<Sample>("settings.json");
    settings.save(Sample { "kept", fixedTime, 0.5 });
    const QByteArray before = readFile(path("settings.json"));

    // A value that JSON cannot hold fails while encoding.
    EXPECT_THROW(settings.save(Sample { "nan", fixedTime, qQNaN() }), FileError);
    EXPECT_EQ(readFile(path("settings.json")), before);

    // A write that the system refuses half way: the file size limit stops it.
    recorder.flush();
    // Writing beyond the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
    // the write fail with an ordinary error that the store can turn into a FileError.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous {};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    // Only the soft limit is lowered, so it can be raised again afterwards. It applies to the
    // whole process, hence the flush beforehand and the prompt restoring below. The name alone has
    // 500 characters, far more than the 64 bytes allowed.
    small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(settings.save(Sample { QString(500, u'z'), fixedTime, 0.5 }), FileError);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(readFile(path("settings.json")), before);
    // No partly written file may remain beside the old one.
    EXPECT_EQ(files(), QStringList { "settings.json" });
}

} // namespace
