#include "LumivaneCore/Preset.h"

#include "LumivaneCore/FileError.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/JSONStore.h"
#include "LumivaneCore/PresetLevel.h"
#include "Platform/Simulated/VirtualClock.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Lumivane;

namespace {

const QString display = QStringLiteral("10AC-A0C4-00000001");
const QString other = QStringLiteral("1E6D-5B11-00000000#2");
const QDateTime created(QDate(2025, 3, 4), QTime(5, 6, 7), QTimeZone::utc());

PresetValues brightness(double level)
{
    PresetValues values;
    values.brightness = level;
    return values;
}

Preset preset(std::map<QString, PresetValues> values, std::optional<double> systemVolume = std::nullopt)
{
    return Preset { QUuid::createUuid(), QStringLiteral("Test"), QStringLiteral("book"), std::move(values),
        systemVolume, std::nullopt, created };
}

QJsonObject parse(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

TEST(Preset, MatchingTable)
{
    PresetValues muteOnly;
    muteOnly.muted = true;
    PresetValues inputOnly;
    inputOnly.inputSource = 0x11;
    PresetValues full { 0.5, 0.75, 0.3, false, 0x0F };
    const std::map<QString, PresetValues> connected { { display, { 0.86, 0.7, 0.2, true, 0x11 } } };

    const struct
    {
        const char* name;
        Preset preset;
        std::map<QString, PresetValues> levels;
        std::optional<double> systemVolume;
        bool matches;
    } cases[] = {
        { "system volume within", preset({}, 0.5), {}, 0.51, true },
        { "system volume 0.015 away", preset({}, 0.5), {}, 0.515, false },
        { "system volume unknown", preset({}, 0.5), {}, std::nullopt, false },
        { "brightness within", preset({ { display, brightness(0.85) } }), connected, std::nullopt, true },
        { "display not connected", preset({ { other, brightness(0.85) } }), connected, std::nullopt, false },
        { "brightness unknown", preset({ { display, brightness(0.85) } }), { { display, {} } }, std::nullopt,
            false },
        { "brightness too far", preset({ { display, brightness(0.9) } }), connected, std::nullopt, false },
        { "mute alone never fails", preset({ { display, muteOnly } }), connected, std::nullopt, true },
        { "input alone never fails", preset({ { display, inputOnly } }), connected, std::nullopt, true },
        { "mute alone, display gone", preset({ { other, muteOnly } }), connected, std::nullopt, false },
        { "contrast too far", preset({ { display, full } }), { { display, { 0.5, 0.7, 0.3, true, 0x11 } } },
            std::nullopt, false },
        { "every level within", preset({ { display, full } }),
            { { display, { 0.51, 0.74, 0.29, true, 0x11 } } }, std::nullopt, true },
        { "empty entries are passed over", preset({ { other, {} }, { display, brightness(0.85) } }),
            connected, std::nullopt, true },
        { "levels and system volume", preset({ { display, brightness(0.85) } }, 0.4), connected, 0.6, false },
        { "empty never matches", preset({ { display, {} } }), { { display, {} } }, std::nullopt, false },
        { "no entries never matches", preset({}), {}, std::nullopt, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.preset.matches(c.levels, c.systemVolume), c.matches) << c.name;
}

TEST(Preset, Emptiness)
{
    EXPECT_TRUE(PresetValues().isEmpty());
    EXPECT_TRUE(preset({}).isEmpty());
    EXPECT_TRUE(preset({ { display, {} }, { other, {} } }).isEmpty());
    EXPECT_FALSE(preset({}, 0.0).isEmpty());
    PresetValues muted;
    muted.muted = false;
    EXPECT_FALSE(preset({ { display, muted } }).isEmpty());
}

TEST(Preset, Starters)
{
    const std::vector<Preset> starters = Preset::starters({ display, other }, created);
    ASSERT_EQ(starters.size(), 3u);
    const struct
    {
        const char* name;
        const char* symbol;
        double brightness;
    } expected[] = { { "Day", "sun.max", 0.85 }, { "Evening", "sun.haze", 0.45 }, { "Night", "moon", 0.15 } };
    QSet<QUuid> ids;
    for (int i = 0; i < 3; ++i) {
        const Preset& starter = starters[i];
        EXPECT_EQ(starter.name, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(starter.symbol, QString::fromUtf8(expected[i].symbol));
        EXPECT_EQ(starter.values,
            (std::map<QString, PresetValues> { { display, brightness(expected[i].brightness) },
                { other, brightness(expected[i].brightness) } }));
        EXPECT_EQ(starter.systemVolume, std::nullopt);
        EXPECT_EQ(starter.starter, true);
        EXPECT_EQ(starter.createdAt, created);
        EXPECT_EQ(starter.id.version(), QUuid::Random);
        ids.insert(starter.id);
    }
    EXPECT_EQ(ids.size(), 3);

    for (const Preset& starter : Preset::starters({}, created)) {
        EXPECT_TRUE(starter.values.empty());
        EXPECT_TRUE(starter.isEmpty());
    }
}

TEST(Preset, SymbolsAndTheirNames)
{
    ASSERT_EQ(Preset::symbols().size(), 10);
    EXPECT_EQ(Preset::symbols().first(), QStringLiteral("sun.max"));
    EXPECT_EQ(Preset::symbols().last(), QStringLiteral("sparkles"));
    EXPECT_EQ(Preset::symbolNames().size(), 10u);
    for (const QString& symbol : Preset::symbols())
        EXPECT_TRUE(Preset::symbolNames().contains(symbol)) << symbol.toStdString();
    EXPECT_EQ(Preset::symbolNames().at(QStringLiteral("cup.and.saucer")), QStringLiteral("Break"));
    EXPECT_EQ(Preset::symbolNames().at(QStringLiteral("sparkles")), QStringLiteral("Anything else"));
}

TEST(Preset, LevelNamesAndKeys)
{
    EXPECT_EQ(toString(PresetLevel::brightness), QStringLiteral("brightness"));
    EXPECT_EQ(toString(PresetLevel::contrast), QStringLiteral("contrast"));
    EXPECT_EQ(toString(PresetLevel::volume), QStringLiteral("volume"));
    EXPECT_EQ(levelKey(display, PresetLevel::volume), display + QStringLiteral("|volume"));
}

TEST(Preset, AbsentAndNullOptionalsReadAsAbsentAndAreNotWritten)
{
    for (const QByteArray& extra :
        { QByteArray(), QByteArray(R"(, "systemVolume": null, "starter": null)") }) {
        const Decoded<Preset> decoded
            = Preset::fromJson(parse(R"({"id": "0a1b2c3d-4e5f-4061-8293-a4b5c6d7e8f9",
            "name": "Night", "symbol": "moon", "createdAt": "2025-03-04T05:06:07Z",
            "values": {"A": {"brightness": 0.2, "contrast": null}})"
                + extra + "}"));
        ASSERT_TRUE(decoded) << decoded.error().description().toStdString();
        EXPECT_EQ(decoded->systemVolume, std::nullopt);
        EXPECT_EQ(decoded->starter, std::nullopt);
        EXPECT_EQ(decoded->values.at("A"), brightness(0.2));
        EXPECT_EQ(decoded->createdAt, created);

        const QJsonObject json = decoded->toJson();
        EXPECT_FALSE(json.contains("systemVolume"));
        EXPECT_FALSE(json.contains("starter"));
        EXPECT_EQ(json.value("values").toObject().value("A").toObject().keys(), QStringList { "brightness" });
        EXPECT_EQ(json.value("id").toString(), QStringLiteral("0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9"));
    }
}

TEST(Preset, DecodingFailures)
{
    const QByteArray base = R"("id": "0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9", "name": "N", "symbol": "moon")";
    const struct
    {
        QByteArray rest;
        const char* key;
    } cases[] = {
        { R"("values": {})", "createdAt" },
        { R"("createdAt": "2025-03-04T05:06:07Z")", "values" },
        { R"("values": {}, "createdAt": "2025-03-04T05:06:07.5Z")", "createdAt" },
        { R"("values": {}, "createdAt": 1741064767)", "createdAt" },
        { R"("values": [], "createdAt": "2025-03-04T05:06:07Z")", "values" },
        { R"("values": {"A": null}, "createdAt": "2025-03-04T05:06:07Z")", "values.A" },
        { R"("values": {"A": {"brightness": "high"}}, "createdAt": "2025-03-04T05:06:07Z")",
            "values.A.brightness" },
        { R"("values": {"A": {"inputSource": 70000}}, "createdAt": "2025-03-04T05:06:07Z")",
            "values.A.inputSource" },
        { R"("values": {"A": {"muted": 1}}, "createdAt": "2025-03-04T05:06:07Z")", "values.A.muted" },
        { R"("values": {}, "systemVolume": "loud", "createdAt": "2025-03-04T05:06:07Z")", "systemVolume" },
        { R"("values": {}, "starter": "yes", "createdAt": "2025-03-04T05:06:07Z")", "starter" },
    };
    for (const auto& c : cases) {
        const Decoded<Preset> decoded = Preset::fromJson(parse("{" + base + ", " + c.rest + "}"));
        ASSERT_FALSE(decoded) << c.rest.toStdString();
        EXPECT_EQ(decoded.error().key, QString::fromUtf8(c.key)) << c.rest.toStdString();
    }
    EXPECT_FALSE(Preset::fromJson(parse(R"({"name": "N"})")));
}

TEST(Preset, FileRoundTripThroughTheStore)
{
    QTemporaryDir folder;
    VirtualClock clock(created);
    FlightRecorder recorder(clock, folder.path());
    const JSONStore<std::vector<Preset>> store(
        folder.filePath("presets.json"), [] { return std::vector<Preset> {}; }, recorder, clock);

    std::vector<Preset> presets = Preset::starters({ display }, created);
    presets.push_back(preset({ { display, { 0.5, 0.75, 0.3, false, 0x0F } }, { other, {} } }, 0.25));
    qputenv("LUMIVANE_SUPPORT_DIR", folder.path().toUtf8());
    store.save(presets);
    qunsetenv("LUMIVANE_SUPPORT_DIR");
    EXPECT_EQ(store.load(), presets);

    QFile file(folder.filePath("presets.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains(R"("createdAt": "2025-03-04T05:06:07Z")")) << text.toStdString();
    EXPECT_TRUE(text.contains(R"("starter": true)"));
}

TEST(Preset, AnUndatedPresetIsNotSavedOverTheListOnDisk)
{
    QTemporaryDir folder;
    VirtualClock clock(created);
    FlightRecorder recorder(clock, folder.path());
    const JSONStore<std::vector<Preset>> store(
        folder.filePath("presets.json"), [] { return std::vector<Preset> {}; }, recorder, clock);
    qputenv("LUMIVANE_SUPPORT_DIR", folder.path().toUtf8());

    const std::vector<Preset> saved = Preset::starters({ display }, created);
    store.save(saved);
    std::vector<Preset> withUndated = saved;
    withUndated.push_back(preset({ { display, brightness(0.5) } }));
    withUndated.back().createdAt = QDateTime();
    EXPECT_THROW(store.save(withUndated), FileError);
    qunsetenv("LUMIVANE_SUPPORT_DIR");

    EXPECT_EQ(store.load(), saved);
    EXPECT_EQ(QDir(folder.path()).entryList({ "presets.broken-*" }, QDir::Files), QStringList {});
}

TEST(Preset, TheRescueRecordNamesThePresetAndKeyThatFailed)
{
    QTemporaryDir folder;
    VirtualClock clock(created);
    FlightRecorder recorder(clock, folder.path());
    const JSONStore<std::vector<Preset>> store(
        folder.filePath("presets.json"), [] { return std::vector<Preset> {}; }, recorder, clock);
    QJsonArray presets { preset({}).toJson(), preset({}).toJson() };
    QJsonObject second = presets[1].toObject();
    second.insert("createdAt", "");
    presets[1] = second;
    QFile file(folder.filePath("presets.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(presets).toJson());
    file.close();

    EXPECT_TRUE(store.load().empty());
    recorder.flush();
    QFile diagnostics(folder.filePath("diagnostics.jsonl"));
    ASSERT_TRUE(diagnostics.open(QIODevice::ReadOnly));
    const QJsonObject event = QJsonDocument::fromJson(diagnostics.readLine()).object();
    EXPECT_EQ(event.value("event"), "settings-unreadable");
    EXPECT_EQ(event.value("error").toString(), QStringLiteral(R"([1].createdAt: unexpected value "")"));
}
