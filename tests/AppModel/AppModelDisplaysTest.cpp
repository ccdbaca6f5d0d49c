/*
 * Tests how the model finds, names, remembers and forgets displays, and how presets follow them.
 * Each test adds monitors to the fixture's simulated platform, waits for a refresh and then checks
 * the model's state or the events it recorded. The count of "probed" events stands for the number
 * of refreshes, so the tests that use it must count the launch refresh too.
 */
#include "AppModelFixture.h"

#include <QDir>
#include <QFile>

namespace Lumivane::Testing {
namespace {

using DisplaysTest = AppModelTest;

// A display whose port has no monitor link: unreachable.
void addUnlinked(SimulatedPlatform& platform, std::uint32_t number, std::uint16_t model)
{
    // The number makes both the display's id and its port name: 5 gives card0-DP-5. The serial is
    // 0x1000 plus the model, so a test can work out the display's key again from the model alone.
    platform.simulatedDisplayList().addDisplay(
        { number, 0, false, QStringLiteral("/sys/class/drm/card0-DP-%1").arg(number),
            SimulatedEDID::make(0x10AC, model, 0x1000 + model, QStringLiteral("Unlinked")), std::nullopt });
    platform.simulatedGammaTables().addDisplay(number, {});
}

TEST_F(DisplaysTest, ARecheckWhereEveryDisplayAnswersRefreshesOnce)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    const Clock::Duration start = platform.clock().monotonic();
    QCoro::waitFor(model().recheck(true));
    // One event comes from refresh() and one from the recheck; a retry would have added a third.
    EXPECT_EQ(events(QStringLiteral("probed")).size(), 2u);
    EXPECT_LT(platform.clock().monotonic() - start, Clock::Duration(4s));
}

TEST_F(DisplaysTest, AnUnreachableDisplayGetsOneRetryAcrossTwoRechecks)
{
    addUnlinked(platform, 5, modelC);
    refresh();
    // Both rechecks are called before either is waited for, so the second starts without the first
    // having been waited out. Waiting in between would run them one after the other and no longer
    // test the shared retry.
    QCoro::Task<> first = model().recheck(false);
    QCoro::Task<> second = model().recheck(false);
    QCoro::waitFor(first);
    QCoro::waitFor(second);
    // The launch refresh, one per recheck, and the first recheck's retry; the second made none.
    EXPECT_EQ(events(QStringLiteral("probed")).size(), 4u);
}

TEST_F(DisplaysTest, RememberedDisplaysSortByCodePointsAfterNormalisation)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    // This is a copy: the names below reach the model only through setSettings().
    LumivaneSettings settings = model().settings();
    const auto named = [&](const QString& key, std::optional<QString> name) {
        settings.update(key, [&](DisplaySettings& s) { s.name = name; });
    };
    // The keys are given so that sorting by key would put the last four in the reverse of the
    // expected order.
    named(QStringLiteral("10AC-0005-00000005"), QStringLiteral("beta"));
    named(QStringLiteral("10AC-0004-00000004"), QStringLiteral("Alpha"));
    named(QStringLiteral("0610-A012-00000000"), std::nullopt);
    named(QStringLiteral("10AC-0006-00000006"), QString::fromUtf8("\xF0\x9F\x98\x80")); // U+1F600
    named(QStringLiteral("10AC-0007-00000007"), QString(QChar(0xFF21)));
    named(QStringLiteral("10AC-0008-00000008"), QStringLiteral("e\u0301t\u00e9")); // decomposed é first
    named(QStringLiteral("10AC-0009-00000009"), QStringLiteral("f"));
    model().setSettings(settings);

    std::vector<QString> keys;
    for (const auto& [key, saved] : model().rememberedDisplays())
        keys.push_back(key);
    // The nameless display comes first. Composed, the accented name starts with U+00E9 and follows
    // "f" at U+0066; left decomposed it would start with a plain "e" and come before it. U+FF21
    // keeps its own place instead of being folded to "A". U+1F600 is last by code point, though
    // its first UTF-16 unit, 0xD83D, is below 0xFF21.
    EXPECT_EQ(keys,
        (std::vector<QString> { QStringLiteral("0610-A012-00000000"), QStringLiteral("10AC-0004-00000004"),
            QStringLiteral("10AC-0005-00000005"), QStringLiteral("10AC-0009-00000009"),
            QStringLiteral("10AC-0008-00000008"), QStringLiteral("10AC-0007-00000007"),
            QStringLiteral("10AC-0006-00000006") }));
}

TEST_F(DisplaysTest, NamesSavedAsTheDesktopReadThemShowWithoutItsMarkAndKeepTheirSettings)
{
    // Saved before, by display key, with the names as the desktop's reader gave them.
    LumivaneSettings settings = model().settings();
    const QString other = QStringLiteral("10AC-0004-00000004");
    const QString longer = QStringLiteral("10AC-0005-00000005");
    settings.update(keyOf(modelA), [](DisplaySettings& s) {
        s.name = QStringLiteral("Monitor A-");
        s.excluded = true;
    });
    // With its hyphen this name has 11 characters, within the 13 an EDID name can hold, so the
    // hyphen counts as the reader's mark. The next one has 17, so its hyphen must belong to the
    // name and stays.
    settings.update(other, [](DisplaySettings& s) { s.name = QStringLiteral("QX 27ZA950-"); });
    settings.update(longer, [](DisplaySettings& s) { s.name = QStringLiteral("Kelvo Display 27-"); });
    model().setSettings(settings);

    std::map<QString, std::optional<QString>> shown;
    for (const auto& [key, saved] : model().rememberedDisplays())
        shown[key] = saved.name;
    EXPECT_EQ(shown[keyOf(modelA)], QStringLiteral("Monitor A"));
    EXPECT_EQ(shown[other], QStringLiteral("QX 27ZA950"));
    EXPECT_EQ(shown[longer], QStringLiteral("Kelvo Display 27-")) << "longer than any EDID name";
    EXPECT_EQ(model().displayName(other), QStringLiteral("QX 27ZA950"));

    // Connected again, the display finds its settings and its name is saved as it shows.
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    // Stops the test here if no row came, since front() on an empty list is undefined.
    ASSERT_EQ(model().rows().size(), 1u);
    EXPECT_EQ(model().rows().front().name(), QStringLiteral("Monitor A"));
    EXPECT_EQ(model().displayName(keyOf(modelA)), QStringLiteral("Monitor A"));
    EXPECT_TRUE(model().settings().settings(keyOf(modelA)).excluded);
    EXPECT_EQ(model().settings().settings(keyOf(modelA)).name, QStringLiteral("Monitor A"));
    // Still three entries: the connected display was matched to its saved key and added no fourth.
    EXPECT_EQ(model().settings().displays.size(), 3u);
}

TEST_F(DisplaysTest, ForgettingIsRefusedForAConnectedDisplay)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    // A copy taken before the call, so the comparison shows that a refusal changes no setting at
    // all.
    const LumivaneSettings before = model().settings();
    model().forgetDisplay(keyOf(modelA));
    EXPECT_EQ(model().settings(), before);
    EXPECT_TRUE(events(QStringLiteral("display-forgotten")).empty());

    // This key is not connected, so the request goes through and is recorded, although the test
    // saved nothing under it.
    model().forgetDisplay(QStringLiteral("10AC-0004-00000004"));
    ASSERT_EQ(events(QStringLiteral("display-forgotten")).size(), 1u);
    EXPECT_TRUE(QFile::exists(support.filePath(QStringLiteral("settings.json"))));
}

TEST_F(DisplaysTest, StarterPresetsAreSeededOnceAndGrowToControllableDisplays)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    addMonitor(2, QStringLiteral("DP-2"), modelB, QStringLiteral("Monitor B"));
    refresh();
    ASSERT_EQ(model().presets().size(), 3u);
    for (const Preset& preset : model().presets()) {
        EXPECT_TRUE(preset.values.contains(keyOf(modelA)));
        EXPECT_TRUE(preset.values.contains(keyOf(modelB)));
    }

    // A display that can be neither driven nor dimmed gets no entry until it can be dimmed.
    addUnlinked(platform, 5, modelC);
    refresh();
    // Builds the key from the same vendor, model and serial that addUnlinked() wrote into the
    // EDID. If the two drift apart, the check below passes without testing anything.
    const QString unlinked = DisplayIdentity { 0x10AC, modelC, 0x1000u + modelC, {}, false, 0 }.key();
    EXPECT_FALSE(model().presets()[0].values.contains(unlinked));
    model().setSoftwareDimming(true, unlinked);
    refresh();
    // In each preset the new entry takes the brightness that monitor A has there. at() throws on a
    // missing key, so this also proves that the entry was added.
    for (const Preset& preset : model().presets())
        EXPECT_EQ(preset.values.at(unlinked).brightness, preset.values.at(keyOf(modelA)).brightness);

    // Deleting every preset is never undone.
    model().setPresets({});
    model().savePresets();
    // The same call seeded three presets at the start of the test. An emptied list has to stay
    // distinct from one that was never seeded, or they would come back here.
    refresh();
    EXPECT_TRUE(model().presets().empty());
}

TEST_F(DisplaysTest, TheBridgeSwitchSavesRecordsAndRechecks)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    QCoro::waitFor(model().setControlHDMIBridge(false));
    EXPECT_FALSE(model().settings().controlHDMIBridge);
    const std::vector<QJsonObject> recorded = events(QStringLiteral("hdmi-bridge"));
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].value(QStringLiteral("control")).toString(), QStringLiteral("off"));
    // One from the launch refresh and one from the recheck that the switch starts; waiting for the
    // switch's task ensures that the second is already recorded.
    EXPECT_EQ(events(QStringLiteral("probed")).size(), 2u);
    EXPECT_FALSE(model().hasHDMIBridge());
}

} // namespace
} // namespace Lumivane::Testing
