/*
 * Feeds damaged settings, presets and schedules to the decoders and stores, and checks that
 * whatever still decodes survives another round trip. Each decoder test encodes a sample and
 * damages it in two ways: as a JSON tree, which stays well formed and so reaches deep into the
 * decoder, and as text, which also strains the parser. The schedule tests go on to ask for labels
 * and firing times, and the last test sends damaged bytes through real files. Within a test, one
 * seeded generator is passed by reference through the helpers, so an added draw changes the cases
 * after it.
 */
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/JSONCoding.h"
#include "LumivaneCore/JSONStore.h"
#include "LumivaneCore/LumivaneSettings.h"
#include "LumivaneCore/Preset.h"
#include "LumivaneCore/Schedule.h"
#include "Platform/Simulated/VirtualClock.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

using namespace Lumivane;

// Damaged and hostile files must end in a clean failure (and so in the store's fallback) or in a value
// that survives its own round trip; never in a crash or undefined behaviour, which the sanitizers of the
// test build would report.
namespace {

using Random = std::mt19937_64;

// Draws from 0 to bound - 1, so the result can index a container of that size. The bound must be
// at least 1, which is why callers deal with empty containers before they draw.
int below(Random& random, int bound)
{
    return std::uniform_int_distribution<int>(0, bound - 1)(random);
}

// Serves both for member names and for string values. Random letters would hardly ever match a
// name that a decoder looks up, while these words can, and as values they include an id, two forms
// of date and the empty string.
const QStringList vocabulary {
    "id",
    "name",
    "symbol",
    "values",
    "createdAt",
    "systemVolume",
    "starter",
    "brightness",
    "contrast",
    "volume",
    "muted",
    "inputSource",
    "enabled",
    "presetID",
    "trigger",
    "weekdays",
    "time",
    "sunrise",
    "sunset",
    "minutes",
    "offsetMinutes",
    "keyStep",
    "hudSeconds",
    "fineStepDivisor",
    "restoreDelaySeconds",
    "displays",
    "darkModeShortcut",
    "keyCode",
    "modifiers",
    "solarLocation",
    "latitude",
    "longitude",
    "listedInputs",
    "inputCommand",
    "extraBrightness",
    "displayLogKeepDays",
    "appearance",
    "keyTarget",
    "pinned",
    "lg",
    "0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9",
    "2025-03-04T05:06:07Z",
    "2025-03-04T05:06:07+14:00",
    "",
};

// Mostly edges of number conversion: 65535 and 65536 lie on either side of the 16-bit limit,
// 9.3e18 is just beyond a signed 64-bit integer, and 9007199254740993 is 2^53 + 1, which a double
// rounds to its neighbour. The last two are the smallest positive and the largest finite double.
const double numbers[] = { 0, 1, -1, 0.5, 2.5, 65535, 65536, 70000, 1439, 1440, -2147483648.0, 2147483647,
    4294967296.0, 9007199254740993.0, 9.3e18, -9.3e18, 1e300, -1e300, 5e-324, 1.7976931348623157e308 };

// The depth bounds the recursion: nested calls pass one less, and at 0 only the five scalar cases
// can be drawn. Depth 2 therefore allows at most two levels of containers, each filled by up to
// three draws.
QJsonValue randomValue(Random& random, int depth)
{
    switch (below(random, depth > 0 ? 7 : 5)) {
    case 0:
        return QJsonValue::Null;
    case 1:
        return below(random, 2) == 0;
    case 2:
        return numbers[below(random, std::size(numbers))];
    case 3:
        return std::uniform_real_distribution<double>(-1e6, 1e6)(random);
    case 4:
        return vocabulary[below(random, vocabulary.size())];
    case 5: {
        QJsonArray array;
        for (int i = below(random, 4); i > 0; --i)
            array.append(randomValue(random, depth - 1));
        return array;
    }
    default: {
        QJsonObject object;
        // A word drawn twice replaces its earlier member, so the object may end up smaller than
        // the count drawn.
        for (int i = below(random, 4); i > 0; --i)
            object.insert(vocabulary[below(random, vocabulary.size())], randomValue(random, depth - 1));
        return object;
    }
    }
}

// The value with one member or element somewhere inside replaced, removed or added.
QJsonValue mutate(const QJsonValue& value, Random& random)
{
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        const QStringList keys = object.keys();
        // Of the eight choices, 0 adds, 1 removes, 2 replaces and the other five descend into a
        // random member, so damage tends to land deep in the tree. An empty object has no key to
        // pick and can only gain one.
        const int choice = below(random, 8);
        if (keys.isEmpty() || choice == 0) {
            object.insert(vocabulary[below(random, vocabulary.size())], randomValue(random, 2));
        } else {
            const QString key = keys[below(random, keys.size())];
            if (choice == 1)
                object.remove(key);
            else if (choice == 2)
                object.insert(key, randomValue(random, 2));
            else
                object.insert(key, mutate(object.value(key), random));
        }
        return object;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        // Same idea for arrays: four of the six choices descend into an element. The check for an
        // empty array comes first because the other branches need an index.
        const int choice = below(random, 6);
        if (array.isEmpty() || choice == 0)
            array.append(randomValue(random, 2));
        else if (choice == 1)
            array.removeAt(below(random, array.size()));
        else {
            const int index = below(random, array.size());
            array.replace(index, mutate(array.at(index), random));
        }
        return array;
    }
    // A scalar has nothing inside to change, so the descent ends here with a new value of any
    // kind.
    return randomValue(random, 2);
}

// Cuts, flips and inserts bytes of the text.
QByteArray damage(QByteArray text, Random& random)
{
    // Punctuation, digits and letters that JSON itself uses, so an insertion can change the
    // structure or a number and not merely the content of a string.
    static const QByteArray alphabet = R"({}[]",:-+.eE0123456789tfnul\ )";
    // Makes one to four edits. Truncating at position 0 can empty the text, and then the loop
    // stops, since no position is left to draw.
    for (int i = 1 + below(random, 4); i > 0 && !text.isEmpty(); --i) {
        const int at = below(random, text.size());
        switch (below(random, 4)) {
        case 0:
            text.truncate(at);
            break;
        case 1:
            text[at] = char(text[at] ^ (1 << below(random, 8)));
            break;
        case 2:
            text.insert(at, alphabet[below(random, alphabet.size())]);
            break;
        default:
            // The length of 1 to 8 may reach past the end; QByteArray then removes just what is
            // there.
            text.remove(at, 1 + below(random, 8));
            break;
        }
    }
    return text;
}

// One display has many members set and the other keeps its defaults, so there is both a full and a
// bare entry to damage.
LumivaneSettings sampleSettings()
{
    LumivaneSettings settings;
    settings.pinnedDisplay = "10AC-A0C4-00000001";
    settings.solarLocation = SolarTimes(52.52, 13.405);
    DisplaySettings display;
    display.brightness = 0.4;
    display.muted = false;
    display.brightnessMaxOverride = 100;
    display.replyDelayMilliseconds = 50;
    display.name = "Desk";
    display.inputCommand = InputCommand::standard;
    display.listedInputs = std::vector<std::uint16_t> { 0x0F, 0x11 };
    display.roomLightOffset = 0.1;
    settings.displays["10AC-A0C4-00000001"] = display;
    settings.displays["1E6D-5B11-00000000"] = {};
    return settings;
}

// The first starter gets a system volume and an input source so that the sample carries them too.
// Calling front() needs starters() to return at least one preset.
std::vector<Preset> samplePresets()
{
    std::vector<Preset> presets
        = Preset::starters({ "A", "B" }, QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC));
    presets.front().systemVolume = 0.3;
    presets.front().values["A"].inputSource = 0x11;
    return presets;
}

// One schedule for each kind of trigger, with two, no and one weekday, so the damage starts from
// differently shaped entries.
std::vector<Schedule> sampleSchedules()
{
    const QUuid preset = QUuid::createUuid();
    return { { QUuid::createUuid(), true, preset, Schedule::Trigger::time(435), { 2, 3 } },
        { QUuid::createUuid(), false, preset, Schedule::Trigger::sunset(-20), {} },
        { QUuid::createUuid(), true, preset, Schedule::Trigger::sunrise(30), { 1 } } };
}

// Decodes with the file type's codec; a value that decodes must encode and decode to itself.
template<typename T>
void checkDecoding(const QJsonValue& json)
{
    // Refusing the input is a valid outcome, so only a decoded value is checked further.
    const std::optional<T> decoded = JSONCodec<T>::decode(json);
    if (!decoded)
        return;
    const QJsonValue encoded = JSONCodec<T>::encode(*decoded);
    // The text is not used, only its existence matters: comparing trees alone would not show a
    // value that cannot be written to a file.
    ASSERT_TRUE(JSONCoding::serialize(encoded, JSONCoding::Layout::pretty));
    const std::optional<T> again = JSONCodec<T>::decode(encoded);
    ASSERT_TRUE(again);
    EXPECT_TRUE(*again == *decoded);
}

// Whatever a schedule holds, asking it for its next firing and its label is safe.
void exerciseSchedules(const QJsonValue& json, const std::optional<SolarTimes>& solar)
{
    const std::optional<std::vector<Schedule>> schedules = JSONCodec<std::vector<Schedule>>::decode(json);
    if (!schedules)
        return;
    // Berlin moves its clocks forward on 31 March 2024, the day after the start time used below,
    // so the search begins just before a day that lacks an hour.
    static const QTimeZone zone("Europe/Berlin");
    for (const Schedule& schedule : *schedules) {
        (void)schedule.trigger.label();
        (void)schedule.nextFire(QDateTime(QDate(2024, 3, 30), QTime(12, 0), Qt::UTC), zone, solar);
    }
}

template<typename T>
void fuzz(const QJsonValue& sample, Random& random, int rounds)
{
    const QByteArray text = *JSONCoding::serialize(sample, JSONCoding::Layout::pretty);
    // Every round starts again from the intact sample and the intact text, so damage does not pile
    // up: the tree gets one to three mutations, the text one call of damage().
    for (int round = 0; round < rounds; ++round) {
        QJsonValue mutated = sample;
        for (int i = 1 + below(random, 3); i > 0; --i)
            mutated = mutate(mutated, random);
        checkDecoding<T>(mutated);

        // Text that no longer parses has nothing to decode, and the round passes.
        if (const std::optional<QJsonValue> parsed = JSONCoding::parse(damage(text, random)))
            checkDecoding<T>(*parsed);
        // A failed ASSERT in checkDecoding leaves only that function, so the loop has to look for
        // it and stop.
        if (testing::Test::HasFatalFailure())
            return;
    }
}

} // namespace

TEST(CoreModelFuzz, SettingsDecoderSurvivesDamage)
{
    // The fixed seed brings the same choices back on the next run, though another standard library
    // may map the draws differently. 1500 rounds with a tree and a text each make up to 3000
    // decodes.
    Random random(0x5E771465);
    fuzz<LumivaneSettings>(sampleSettings().toJson(), random, 1500);
}

TEST(CoreModelFuzz, PresetsDecoderSurvivesDamage)
{
    Random random(0x9E5E7);
    fuzz<std::vector<Preset>>(JSONCodec<std::vector<Preset>>::encode(samplePresets()), random, 3000);
}

TEST(CoreModelFuzz, SchedulesDecoderSurvivesDamage)
{
    Random random(0x5C4ED);
    const QJsonValue sample = JSONCodec<std::vector<Schedule>>::encode(sampleSchedules());
    fuzz<std::vector<Schedule>>(sample, random, 3000);

    // No place at all, a mid-latitude city, a place so far north that the sun stays up or down for
    // weeks, numbers that are no coordinates, and a pole.
    const std::optional<SolarTimes> places[] = { std::nullopt, SolarTimes(52.52, 13.405),
        SolarTimes(78.22, 15.65), SolarTimes(1e300, -1e300), SolarTimes(-90, 180) };
    for (int round = 0; round < 300; ++round)
        exerciseSchedules(mutate(sample, random), places[below(random, std::size(places))]);
}

TEST(CoreModelFuzz, ExtremeSchedulesAreSafe)
{
    const int extremes[]
        = { std::numeric_limits<int>::min(), -1441, -1, 0, 1439, 1440, std::numeric_limits<int>::max() };
    // Zone and place are far apart on purpose: noon at this longitude is about 17:00 UTC, which is
    // already 07:00 of the next day in Kiritimati.
    const QTimeZone zone("Pacific/Kiritimati");
    const SolarTimes place(-0.18, -78.47);
    for (const int extreme : extremes) {
        for (const auto trigger : { Schedule::Trigger::time(extreme), Schedule::Trigger::sunrise(extreme),
                 Schedule::Trigger::sunset(extreme) }) {
            // The extreme also goes in as the weekday, so that both the trigger and the weekday
            // set are out of range.
            const Schedule schedule { QUuid::createUuid(), true, QUuid::createUuid(), trigger, { extreme } };
            (void)trigger.label();
            (void)schedule.nextFire(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC), zone, place);
            const Schedule everyDay { QUuid::createUuid(), true, QUuid::createUuid(), trigger, {} };
            const auto fire
                = everyDay.nextFire(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC), zone, place);
            // A time of day exists only from 0 to 1439, so any other must never fire. Sunrise and
            // sunset take the number as an offset, and for them it is enough that the calls
            // return.
            if (trigger.kind() == Schedule::Trigger::Kind::time && (extreme < 0 || extreme > 1439)) {
                EXPECT_EQ(fire, std::nullopt);
            }
        }
    }
}

TEST(CoreModelFuzz, StoresFallBackOnDamagedFiles)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    qputenv("LUMIVANE_SUPPORT_DIR", folder.path().toUtf8());
    VirtualClock clock;
    FlightRecorder recorder(clock, folder.path());
    const JSONStore<LumivaneSettings> settings(
        folder.filePath("settings.json"), [] { return LumivaneSettings(); }, recorder, clock);
    const JSONStore<std::vector<Preset>> presets(
        folder.filePath("presets.json"), [] { return std::vector<Preset> {}; }, recorder, clock);
    const JSONStore<std::vector<Schedule>> schedules(
        folder.filePath("schedules.json"), [] { return std::vector<Schedule> {}; }, recorder, clock);

    // Saving through the stores gives the loop below the very bytes that a real save leaves on
    // disk.
    settings.save(sampleSettings());
    presets.save(samplePresets());
    schedules.save(sampleSchedules());
    const auto read = [&](const char* name) {
        QFile file(folder.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray texts[] = { read("settings.json"), read("presets.json"), read("schedules.json") };

    Random random(0xF11E5);
    for (int round = 0; round < 60; ++round) {
        // The remainder takes the three files in turn, 20 rounds each.
        const int kind = round % 3;
        const char* const names[] = { "settings.json", "presets.json", "schedules.json" };
        QFile file(folder.filePath(names[kind]));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damage(texts[kind], random));
        file.close();
        switch (kind) {
        case 0:
            (void)settings.load();
            break;
        case 1:
            (void)presets.load();
            break;
        default:
            (void)schedules.load();
            break;
        }
        // Clear away what was rescued so that every round starts alike.
        for (const QString& rescued : QDir(folder.path()).entryList({ "*.broken-*" }, QDir::Files))
            QFile::remove(folder.filePath(rescued));
    }

    // A file cut in the middle is never read as a value.
    QFile file(folder.filePath("settings.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(texts[0].left(texts[0].size() / 2));
    file.close();
    // The defaults differ from the saved sample, so a partly read file could not pass for the
    // fallback.
    EXPECT_EQ(settings.load(), LumivaneSettings());
    qunsetenv("LUMIVANE_SUPPORT_DIR");
}
