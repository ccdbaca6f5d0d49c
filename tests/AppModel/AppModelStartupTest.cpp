/*
 * Checks the state the application model holds right after it starts, first from an empty folder
 * and then from one whose settings cannot be parsed. Any files go into the fixture's folder before
 * model() is first called; the tests then read the model and look at the folder again. The last
 * test needs no model and checks how a row picks its name and reports audio.
 */
#include "AppModelFixture.h"

#include <QFile>

namespace Lumivane::Testing {
namespace {

using StartupTest = AppModelTest;

TEST_F(StartupTest, AnEmptyFolderGivesDefaultsAndWritesNothing)
{
    AppModel& m = model();
    EXPECT_EQ(m.settings(), LumivaneSettings());
    EXPECT_TRUE(m.presets().empty());
    EXPECT_TRUE(m.schedules().empty());
    EXPECT_TRUE(m.rows().empty());
    EXPECT_FALSE(m.lastRefresh());
    EXPECT_FALSE(m.saveProblem());
    EXPECT_EQ(m.rowModel()->rowCount(), 0);
    for (const char* file : { "settings.json", "presets.json", "schedules.json" })
        EXPECT_FALSE(QFile::exists(support.filePath(QLatin1String(file)))) << file;
}

TEST_F(StartupTest, ABrokenSettingsFileIsMovedAsideAlone)
{
    LumivaneSettings saved;
    saved.keyStep = 0.125;
    std::vector<Preset> presets
        = Preset::starters({ QStringLiteral("10AC-0001-00000000") }, QDateTime::currentDateTimeUtc());
    // Damages this file alone. The presets beside it are valid JSON, so the three starters must
    // still load.
    writeFile(support.filePath(QStringLiteral("settings.json")), "{ not json");
    writeFile(support.filePath(QStringLiteral("presets.json")),
        QJsonDocument(JSONCodec<std::vector<Preset>>::encode(presets).toArray()).toJson());

    AppModel& m = model();
    // Fresh settings, but no first run: the walkthrough was seen with the settings that were lost.
    LumivaneSettings fresh;
    fresh.hasSeenWelcome = true;
    EXPECT_EQ(m.settings(), fresh);
    ASSERT_TRUE(m.settingsKeptAs());
    EXPECT_TRUE(QFile::exists(support.filePath(*m.settingsKeptAs())));
    EXPECT_EQ(m.presets().size(), 3u);
    EXPECT_EQ(events(QStringLiteral("settings-unreadable")).size(), 1u);
    // The bad file has left its old name, and startup has not written a replacement under it.
    EXPECT_FALSE(QFile::exists(support.filePath(QStringLiteral("settings.json"))));
    EXPECT_FALSE(m.saveProblem());
}

TEST(DisplayRowTest, NameAndAudioFollowTheirFields)
{
    // With no screen name the row falls back to the identity's name, and with no volume it reports
    // no audio. Brightness is set to show that it counts for neither.
    DisplayRow row;
    row.identity.name = QStringLiteral("DELL P2419H");
    row.brightness = 0.4;
    EXPECT_EQ(row.name(), QStringLiteral("DELL P2419H"));
    EXPECT_FALSE(row.hasAudio());
    row.screenName = QStringLiteral("Left");
    row.volume = 0.2;
    EXPECT_EQ(row.name(), QStringLiteral("Left"));
    EXPECT_TRUE(row.hasAudio());
}

} // namespace
} // namespace Lumivane::Testing
