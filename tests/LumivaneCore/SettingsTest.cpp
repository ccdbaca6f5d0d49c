/*
 * Checks how settings come through JSON and a file on disk. The first tests work in memory:
 * fromJson on one key at a time, the keys that toJson writes, lookup and update by display, and
 * the names of the choices. The StoredSettings tests put a JSONStore over a temporary folder, save
 * or write raw text, then load it and look at what is left on disk. One rule runs through both: a
 * bad value under a strict key fails the whole file, while under a tolerant key it costs that
 * value alone, which is clamped or takes its default.
 */
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/JSONStore.h"
#include "LumivaneCore/LumivaneSettings.h"
#include "Platform/Simulated/VirtualClock.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace Lumivane;

namespace {

const QString displayKey = QStringLiteral("10AC-A0C4-00000001");

Decoded<LumivaneSettings> decode(const QByteArray& json)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Tells a typo in a test's JSON from a refused value. A failed parse gives an empty object,
    // which decodes to the defaults and would satisfy the rows that expect them.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
    return LumivaneSettings::fromJson(document.object());
}

// A display entry with every field set.
DisplaySettings fullDisplay()
{
    // The name holds quotes and a non-ASCII letter to exercise escaping, and 0x11 is listed twice
    // because a list has to come back with its order and repeats. A field added to DisplaySettings
    // belongs here too, and then raises the count of 16 in EncodingLeavesOutAbsentOptionals.
    DisplaySettings display;
    display.brightness = 0.4;
    display.contrast = 0.75;
    display.volume = 0.2;
    display.muted = true;
    display.volumeBeforeMute = 0.35;
    display.allowSoftwareDimming = true;
    display.excluded = true;
    display.brightnessMaxOverride = 255;
    display.replyDelayMilliseconds = -40;
    display.name = QStringLiteral("Desk \"left\" ü");
    display.inputCommand = InputCommand::lg;
    display.showInputInMenu = true;
    display.listedInputs = std::vector<std::uint16_t> { 0x0F, 0x11, 0x11, 0x1B };
    display.roomLightOffset = -0.125;
    display.extraBrightnessOn = true;
    display.extraBrightness = 0.8;
    return display;
}

// Gives each test its own folder with a real store on settings.json in it. Members are built in
// declaration order, and the recorder and the store use the folder and the clock in their
// initialisers, so those two have to stay above them.
class StoredSettings : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        qputenv("LUMIVANE_SUPPORT_DIR", folder.path().toUtf8());
    }
    // GoogleTest runs this even after a failed assertion in the test body, so the variable does
    // not leak into later tests.
    void TearDown() override { qunsetenv("LUMIVANE_SUPPORT_DIR"); }

    // A file that cannot be opened reads as empty text. A check that some text is absent would
    // pass on that, so it needs a second check that the file was written.
    QByteArray fileText() const
    {
        QFile file(folder.filePath("settings.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Opening for writing truncates, so each call replaces the file. The QFile flushes and closes
    // on return, before a test lets the store read it.
    void writeFile(const QByteArray& text) const
    {
        QFile file(folder.filePath("settings.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir folder;
    VirtualClock clock { QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7), QTimeZone::utc()) };
    FlightRecorder recorder { clock, folder.path() };
    JSONStore<LumivaneSettings> store { folder.filePath("settings.json"), [] { return LumivaneSettings(); },
        recorder, clock };
};

} // namespace

// Each row is decoded as an object with that one key. With no edit the decode has to fail; with an
// edit that does nothing the value is ignored and the default stays; otherwise the value is taken,
// clamped in some rows. A key can be strict about type yet tolerant about range: hudSeconds fails
// on the string "1" but takes its default for -1. Out of range, roomLightDark clamps -0.2 to 0,
// while keyStep turns 2 into its default.
TEST(Settings, StrictAndTolerantKeys)
{
    using Edit = std::function<void(LumivaneSettings&)>;
    // A missing edit means the whole file is unreadable.
    const struct
    {
        const char* key;
        QByteArray json;
        // The bounds themselves are accepted: 0 and 1440 for displayLogUnlockMinutes, 1 and 3650
        // for displayLogKeepDays. One step outside gives the default. 15.0 counts as a whole
        // number, 2.5 does not.
        std::optional<Edit> outcome;
    } cases[] = {
        { "appearance", R"("purple")", Edit([](auto&) {}) },
        { "appearance", "3", Edit([](auto&) {}) },
        { "appearance", R"("dark")",
            Edit([](auto& s) { s.appearance = LumivaneSettings::Appearance::dark; }) },
        { "keyTarget", R"("purple")", std::nullopt },
        { "keyTarget", "1", std::nullopt },
        { "keyTarget", R"("pinned")", Edit([](auto& s) { s.keyTarget = KeyTarget::pinned; }) },
        { "launchAtLogin", R"("yes")", std::nullopt },
        { "launchAtLogin", "1", std::nullopt },
        { "launchAtLogin", "true", Edit([](auto& s) { s.launchAtLogin = true; }) },
        { "showInDock", "null", Edit([](auto&) {}) },
        { "showInMenuBar", "false", Edit([](auto& s) { s.showInMenuBar = false; }) },
        { "pinnedDisplay", R"("A")", Edit([](auto& s) { s.pinnedDisplay = QStringLiteral("A"); }) },
        { "pinnedDisplay", "5", std::nullopt },
        { "hudSeconds", R"("1")", std::nullopt },
        { "hudSeconds", "2.5", Edit([](auto& s) { s.hudSeconds = 2.5; }) },
        { "hudSeconds", "0", Edit([](auto& s) { s.hudSeconds = 0; }) },
        { "hudSeconds", "-1", Edit([](auto&) {}) },
        { "hudSeconds", "1e9", Edit([](auto&) {}) },
        { "keyStep", "0", Edit([](auto&) {}) },
        { "keyStep", "-0.1", Edit([](auto&) {}) },
        { "keyStep", "2", Edit([](auto&) {}) },
        { "keyStep", "0.1", Edit([](auto& s) { s.keyStep = 0.1; }) },
        { "keyStep", "1", Edit([](auto& s) { s.keyStep = 1; }) },
        { "keyStep", "true", std::nullopt },
        { "fineStepDivisor", "0", Edit([](auto&) {}) },
        { "fineStepDivisor", "0.5", Edit([](auto&) {}) },
        { "fineStepDivisor", "1e300", Edit([](auto&) {}) },
        { "fineStepDivisor", "10", Edit([](auto& s) { s.fineStepDivisor = 10; }) },
        { "fineStepDivisor", "[]", std::nullopt },
        { "restoreDelaySeconds", "31536000", Edit([](auto&) {}) },
        { "restoreDelaySeconds", "-3", Edit([](auto&) {}) },
        { "restoreDelaySeconds", "0", Edit([](auto& s) { s.restoreDelaySeconds = 0; }) },
        { "restoreDelaySeconds", R"("3")", std::nullopt },
        { "roomLightOn", R"("on")", Edit([](auto&) {}) },
        { "roomLightDark", "-0.2", Edit([](auto& s) { s.roomLightDark = 0; }) },
        { "roomLightDark", R"("dim")", Edit([](auto&) {}) },
        { "roomLightBright", "7", Edit([](auto& s) { s.roomLightBright = 1; }) },
        { "roomLightBright", "0.6", Edit([](auto& s) { s.roomLightBright = 0.6; }) },
        { "controlHDMIBridge", "0", Edit([](auto&) {}) },
        { "displayLogLocked", R"("no")", Edit([](auto&) {}) },
        { "displayLogUnlockMinutes", "1441", Edit([](auto&) {}) },
        { "displayLogUnlockMinutes", "-1", Edit([](auto&) {}) },
        { "displayLogUnlockMinutes", "1440", Edit([](auto& s) { s.displayLogUnlockMinutes = 1440; }) },
        { "displayLogUnlockMinutes", "0", Edit([](auto& s) { s.displayLogUnlockMinutes = 0; }) },
        { "displayLogUnlockMinutes", "2.5", Edit([](auto&) {}) },
        { "displayLogUnlockMinutes", "15.0", Edit([](auto& s) { s.displayLogUnlockMinutes = 15; }) },
        { "displayLogUnlockMinutes", "1e30", Edit([](auto&) {}) },
        { "displayLogKeepDays", "0", Edit([](auto&) {}) },
        { "displayLogKeepDays", "3651", Edit([](auto&) {}) },
        { "displayLogKeepDays", "1", Edit([](auto& s) { s.displayLogKeepDays = 1; }) },
        { "displayLogKeepDays", "3650", Edit([](auto& s) { s.displayLogKeepDays = 3650; }) },
        { "displayLogKeepDays", R"("90")", Edit([](auto&) {}) },
        { "darkModeShortcut", R"({"keyCode": 2})", std::nullopt },
        { "darkModeShortcut", R"({"keyCode": 3, "modifiers": 256})", Edit([](auto& s) {
             // The dereference needs both members to be present; the row before, with keyCode
             // alone, fails to decode.
             s.darkModeShortcut = *KeyCombo::fromJson(QJsonObject { { "keyCode", 3 }, { "modifiers", 256 } });
         }) },
        { "solarLocation", R"({"latitude": 1})", std::nullopt },
        { "solarLocation", R"({"latitude": 1, "longitude": -2})",
            Edit([](auto& s) { s.solarLocation = SolarTimes(1, -2); }) },
        { "displays", "[]", std::nullopt },
        { "displays", R"({"K": null})", std::nullopt },
        { "displays", R"({"K": {}})", Edit([](auto& s) { s.displays["K"] = {}; }) },
        { "displays", R"({"K": {"brightness": 0.3, "extraBrightness": "x"}})",
            Edit([](auto& s) { s.displays["K"].brightness = 0.3; }) },
        { "displays", R"({"K": {"brightness": "x", "extraBrightness": 0.7}})", std::nullopt },
        { "displays", R"({"K": {"extraBrightness": 1.5, "volume": 0.2}})", Edit([](auto& s) {
             // Tolerance works inside a display too: 1.5 is clamped to 1 and the volume beside it
             // is kept. Brightness stays strict there, so the row before fails the whole file, not
             // just display K.
             s.displays["K"].extraBrightness = 1;
             s.displays["K"].volume = 0.2;
         }) },
        { "displays", R"({"K": {"listedInputs": [17, 70000], "contrast": 0.5}})",
            Edit([](auto& s) { s.displays["K"].contrast = 0.5; }) },
        { "displays", R"({"K": {"listedInputs": [17, 15]}})", Edit([](auto& s) {
             // The order given is kept, 17 before 15. The list is all or nothing: in the row
             // before, 70000 does not fit 16 bits, so 17 is dropped with it, while contrast stays.
             s.displays["K"].listedInputs = std::vector<std::uint16_t> { 17, 15 };
         }) },
        { "displays", R"({"K": {"inputCommand": "hdmi", "showInputInMenu": 1, "roomLightOffset": "x"}})",
            Edit([](auto& s) { s.displays["K"] = {}; }) },
        { "displays", R"({"K": {"inputCommand": "lg", "extraBrightnessOn": true}})", Edit([](auto& s) {
             // Compare the row before: three bad tolerant values still leave K in the map, as an
             // entry with default settings.
             s.displays["K"].inputCommand = InputCommand::lg;
             s.displays["K"].extraBrightnessOn = true;
         }) },
        { "displays", R"({"K": {"brightnessMaxOverride": 70000}})", std::nullopt },
        { "displays", R"({"K": {"replyDelayMilliseconds": 1.5}})", std::nullopt },
        { "displays", R"({"K": {"name": 3}})", std::nullopt },
        { "displays", R"({"K": {"muted": "no"}})", std::nullopt },
        { "displays", R"({"K": {"excluded": null, "muted": null}})",
            Edit([](auto& s) { s.displays["K"] = {}; }) },
        { "displays", R"({"A": {}, "B": {"allowSoftwareDimming": "x"}})", std::nullopt },
    };
    for (const auto& c : cases) {
        // The value goes in as raw JSON, giving for instance {"keyStep": 0.1}, so a string needs
        // its own quotes in the table.
        const QByteArray json = "{\"" + QByteArray(c.key) + "\": " + c.json + "}";
        const Decoded<LumivaneSettings> decoded = decode(json);
        if (!c.outcome) {
            ASSERT_FALSE(decoded) << json.toStdString();
            // Compared by prefix because an error inside a nested value names the whole path, such
            // as displays.K.brightness.
            EXPECT_TRUE(decoded.error().key.startsWith(QString::fromUtf8(c.key))) << json.toStdString();
            continue;
        }
        ASSERT_TRUE(decoded) << json.toStdString() << ": " << decoded.error().description().toStdString();
        // Starts from the defaults and changes just what the row says, so a value that spilled
        // into another setting fails as well.
        LumivaneSettings expected;
        (*c.outcome)(expected);
        EXPECT_EQ(*decoded, expected) << json.toStdString();
    }
}

TEST(Settings, EmptyObjectGivesTheDefaults)
{
    const Decoded<LumivaneSettings> decoded = decode("{}");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, LumivaneSettings());
    // Calls fromJson directly because decode() takes document.object(), which turns an array at
    // the root into an empty object and would give the defaults instead of a failure.
    EXPECT_FALSE(LumivaneSettings::fromJson(QJsonValue(QJsonArray {})));

    const LumivaneSettings defaults;
    EXPECT_FALSE(defaults.launchAtLogin);
    EXPECT_TRUE(
        defaults.showInMenuBar && defaults.showInDock && defaults.showHUD && defaults.interceptMediaKeys);
    // A key missing from a file takes its value from here, so changing a default also changes what
    // a partial file means.
    EXPECT_EQ(defaults.hudSeconds, 1.4);
    EXPECT_EQ(defaults.keyStep, 0.0625);
    EXPECT_EQ(defaults.fineStepDivisor, 4.0);
    EXPECT_EQ(defaults.restoreDelaySeconds, 3.0);
    EXPECT_EQ(defaults.roomLightDark, 0.15);
    EXPECT_EQ(defaults.displayLogUnlockMinutes, 5);
    EXPECT_EQ(defaults.displayLogKeepDays, 90);
    EXPECT_EQ(defaults.darkModeShortcut, KeyCombo(2, 0x1C0000));
    EXPECT_EQ(LumivaneSettings::defaultDarkModeShortcut, defaults.darkModeShortcut);
    EXPECT_EQ(LumivaneSettings::displayLogUnlockChoices, (std::array<qint64, 5> { 0, 1, 5, 15, 60 }));

    const DisplaySettings display;
    EXPECT_EQ(display.extraBrightness, 0.5);
    EXPECT_FALSE(display.allowSoftwareDimming || display.excluded || display.showInputInMenu);
}

TEST(Settings, EncodingLeavesOutAbsentOptionals)
{
    const QJsonObject json = LumivaneSettings().toJson();
    // Counts top-level keys: 27 with pinnedDisplay and solarLocation absent, 29 below with both
    // set. A new setting that is written unconditionally raises both numbers.
    EXPECT_EQ(json.size(), 27);
    EXPECT_FALSE(json.contains("pinnedDisplay"));
    EXPECT_FALSE(json.contains("solarLocation"));
    // 1835008 is 0x1C0000, the modifiers of the default shortcut in decimal.
    EXPECT_EQ(json.value("darkModeShortcut").toObject(),
        (QJsonObject { { "keyCode", 2 }, { "modifiers", 1835008 } }));
    EXPECT_EQ(json.value("appearance").toString(), QStringLiteral("system"));
    EXPECT_EQ(json.value("keyTarget").toString(), QStringLiteral("displayUnderPointer"));

    LumivaneSettings full;
    full.pinnedDisplay = displayKey;
    full.solarLocation = SolarTimes(52.52, 13.405);
    full.displays[displayKey] = fullDisplay();
    full.displays["EMPTY"] = {};
    const QJsonObject fullJson = full.toJson();
    EXPECT_EQ(fullJson.size(), 29);
    // One member for each field that fullDisplay sets. The empty entry below writes 5, since 11 of
    // the 16 are optional and absent there. Its list is alphabetical because QJsonObject sorts its
    // keys.
    EXPECT_EQ(fullJson.value("displays").toObject().value(displayKey).toObject().size(), 16);
    EXPECT_EQ(fullJson.value("displays").toObject().value("EMPTY").toObject().keys(),
        (QStringList {
            "allowSoftwareDimming", "excluded", "extraBrightness", "extraBrightnessOn", "showInputInMenu" }));
    EXPECT_EQ(
        fullJson.value("displays").toObject().value(displayKey).toObject().value("inputCommand").toString(),
        QStringLiteral("lg"));
}

TEST(Settings, DisplayLookupAndUpdate)
{
    LumivaneSettings settings;
    // Looking up an unknown key returns default settings and must not add an entry, which the next
    // save would otherwise write out.
    EXPECT_EQ(settings.settings("unknown"), DisplaySettings());
    EXPECT_TRUE(settings.displays.empty());

    // Unlike the lookup, update creates the entry even when the edit changes nothing. Later
    // updates edit the stored entry, so setting excluded keeps the brightness of 0.3.
    settings.update(displayKey, [](DisplaySettings&) {});
    ASSERT_EQ(settings.displays.size(), 1u);
    EXPECT_EQ(settings.displays.at(displayKey), DisplaySettings());

    settings.update(displayKey, [](DisplaySettings& display) { display.brightness = 0.3; });
    settings.update(displayKey, [](DisplaySettings& display) { display.excluded = true; });
    EXPECT_EQ(settings.settings(displayKey).brightness, 0.3);
    EXPECT_TRUE(settings.settings(displayKey).excluded);
}

TEST(Settings, ChoicesAndLabels)
{
    const std::pair<KeyTarget, const char*> targets[] = {
        { KeyTarget::displayUnderPointer, "The display my pointer is on" },
        { KeyTarget::displayWithFocus, "The display with the active window" },
        { KeyTarget::allDisplays, "Every display at once" },
        { KeyTarget::pinned, "One display I choose" },
    };
    // An assertion, because the loop compares by index: with more rows than choices it would run
    // past the end of allCases. The table therefore has to follow the order of allCases.
    ASSERT_EQ(KeyTarget::allCases.size(), std::size(targets));
    for (std::size_t i = 0; i < std::size(targets); ++i) {
        const KeyTarget target = targets[i].first;
        EXPECT_EQ(KeyTarget::allCases[i], target);
        EXPECT_EQ(target.label(), QString::fromUtf8(targets[i].second));
        EXPECT_EQ(KeyTarget::fromRawValue(target.rawValue()), target);
    }
    // Raw names are matched with their case, so a capital D finds nothing.
    EXPECT_EQ(KeyTarget::fromRawValue("DisplayWithFocus"), std::nullopt);

    for (const auto appearance : LumivaneSettings::allAppearances)
        EXPECT_EQ(
            LumivaneSettings::appearanceFromRawValue(LumivaneSettings::rawValue(appearance)), appearance);
    EXPECT_EQ(LumivaneSettings::rawValue(LumivaneSettings::Appearance::light), QStringLiteral("light"));
    EXPECT_EQ(LumivaneSettings::appearanceFromRawValue("purple"), std::nullopt);
}

TEST_F(StoredSettings, SavedAndLoadedSettingsCompareEqual)
{
    LumivaneSettings settings;
    settings.launchAtLogin = true;
    settings.appearance = LumivaneSettings::Appearance::dark;
    settings.keyTarget = KeyTarget::pinned;
    settings.pinnedDisplay = displayKey;
    settings.keyStep = 0.1;
    settings.roomLightDark = 0.05;
    settings.solarLocation = SolarTimes(-33.8688, 151.2093);
    settings.displayLogUnlockMinutes = 60;
    settings.darkModeShortcut = KeyCombo(49, KeyCombo::shift | KeyCombo::command);
    settings.displays[displayKey] = fullDisplay();
    settings.displays[displayKey + "#2"] = {};

    store.save(settings);
    EXPECT_EQ(store.load(), settings);
    // Loaded a second time to show that reading a good file neither moves nor changes it.
    EXPECT_EQ(store.load(), settings);

    const QByteArray text = fileText();
    EXPECT_TRUE(text.contains("\n    \"appearance\": \"dark\",\n")) << text.toStdString();
    // Keys are written in sorted order. The check above has shown that appearance is present, and
    // a missing controlHDMIBridge would give -1 and fail here.
    EXPECT_LT(text.indexOf("\"appearance\""), text.indexOf("\"controlHDMIBridge\""));
}

TEST_F(StoredSettings, UnknownMembersAreDroppedAtTheNextSave)
{
    writeFile(
        R"({"keyStep": 0.125, "futureKey": {"x": 1}, "displays": {"K": {"brightness": 0.5, "oldKey": 3}}})");
    // Unknown members, at the top or inside a display, do not fail the load. LumivaneSettings has
    // no place for them, so the next save leaves them out.
    const LumivaneSettings loaded = store.load();
    EXPECT_EQ(loaded.keyStep, 0.125);
    store.save(loaded);
    const QByteArray text = fileText();
    EXPECT_FALSE(text.contains("futureKey"));
    EXPECT_FALSE(text.contains("oldKey"));
    EXPECT_EQ(store.load(), loaded);
}

TEST_F(StoredSettings, AFileWithABadStrictValueIsMovedAsideForTheDefaults)
{
    writeFile(R"({"launchAtLogin": true, "displays": {"K": {"brightness": "bright"}}})");
    // launchAtLogin was valid and true, yet it is lost as well: one bad strict value gives up the
    // whole file. A single settings.broken- file then stands where settings.json was, so the next
    // load does not meet the bad text again.
    EXPECT_EQ(store.load(), LumivaneSettings());
    EXPECT_FALSE(QFile::exists(folder.filePath("settings.json")));
    EXPECT_EQ(QDir(folder.path()).entryList({ "settings.broken-*.json" }, QDir::Files).size(), 1);
}

TEST_F(StoredSettings, AByteOrderMarkBeforeTheSettingsIsRead)
{
    // The mark sits in an ordinary literal because a raw string would keep \xEF as four typed
    // characters. The compiler joins the two literals.
    writeFile("\xEF\xBB\xBF"
              R"({"launchAtLogin": true, "keyStep": 0.125})");
    const LumivaneSettings loaded = store.load();
    EXPECT_TRUE(loaded.launchAtLogin);
    EXPECT_EQ(loaded.keyStep, 0.125);
    EXPECT_TRUE(QFile::exists(folder.filePath("settings.json")));
}

TEST_F(StoredSettings, ANumberBeyondRangeFailsOnlyWhereABadValueWould)
{
    // A tolerant key takes its default and the rest of the file stays.
    for (const char* number : { "1e400", "-1e400", "1E+999" }) {
        // Spliced in without quotes, so it is a JSON number; 1e400 is above the largest double,
        // about 1.8e308.
        writeFile(QByteArray(R"({"launchAtLogin": true, "roomLightDark": )") + number + "}");
        const LumivaneSettings loaded = store.load();
        // True is not the default, so this shows that the rest of the file was read.
        EXPECT_TRUE(loaded.launchAtLogin) << number;
        EXPECT_EQ(loaded.roomLightDark, LumivaneSettings().roomLightDark) << number;
        EXPECT_TRUE(QFile::exists(folder.filePath("settings.json"))) << number;
    }
    // A number too small to tell from zero is zero.
    writeFile(R"({"roomLightDark": 1e-400, "displays": {"K": {"brightness": -1e-999}}})");
    // 1e-400 is below the smallest double above zero, about 4.9e-324. The default of roomLightDark
    // is 0.15, so the 0.0 was read from the file and is no fallback. Brightness shows the same for
    // a strict key; a negative zero would still equal 0.0.
    const LumivaneSettings tiny = store.load();
    EXPECT_EQ(tiny.roomLightDark, 0.0);
    EXPECT_EQ(tiny.settings("K").brightness, 0.0);

    // A strict key, or a text key, fails the whole file as any bad value does.
    for (const char* json : { R"({"launchAtLogin": true, "keyStep": 1e400})",
             R"({"launchAtLogin": true, "pinnedDisplay": 1e400})",
             R"({"launchAtLogin": true, "displays": {"K": {"name": -1e400}}})" }) {
        // Written afresh in each pass, because a failed load moves the file away.
        writeFile(json);
        EXPECT_EQ(store.load(), LumivaneSettings()) << json;
        EXPECT_FALSE(QFile::exists(folder.filePath("settings.json"))) << json;
    }
}

TEST_F(StoredSettings, TheRescueRecordSaysWhichKeyWasWrong)
{
    // The error is the path to the value, joined by dots, then the reason. A root of the wrong
    // type has no path, so the reason stands alone.
    const std::pair<const char*, const char*> cases[] = {
        { R"({"keyTarget": "purple"})", R"(keyTarget: unexpected value "purple")" },
        { R"({"displays": {"K": {"brightness": "bright"}}})",
            R"(displays.K.brightness: unexpected value "bright")" },
        { R"({"solarLocation": {"latitude": 52.5}})", "solarLocation.longitude: missing" },
        { "[]", "expected an object" },
    };
    for (const auto& [json, error] : cases) {
        writeFile(json);
        EXPECT_EQ(store.load(), LumivaneSettings());
        // Has to come before the file is read, or the newest event may not be in it yet.
        recorder.flush();
        QFile diagnostics(folder.filePath("diagnostics.jsonl"));
        ASSERT_TRUE(diagnostics.open(QIODevice::ReadOnly));
        // Earlier passes share this file, so the event of this pass is the last line. trimmed()
        // removes the final newline, which would otherwise leave an empty entry at the end of the
        // split.
        const QList<QByteArray> lines = diagnostics.readAll().trimmed().split('\n');
        const QJsonObject event = QJsonDocument::fromJson(lines.last()).object();
        EXPECT_EQ(event.value("event"), "settings-unreadable");
        EXPECT_EQ(event.value("error").toString(), QString::fromUtf8(error)) << json;
    }
}
