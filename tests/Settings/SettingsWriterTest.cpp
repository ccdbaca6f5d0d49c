/*
 * Checks how a settings change travels through the writer into the model, the file on disk and the
 * toast. A test passes in a function that edits the settings, then compares the returned outcome
 * with the model's value, the file and the toast's visibility. Time is virtual, so the end of a
 * toast is reached by advancing the clock instead of waiting.
 */
#include "Settings/SettingsWriter.h"

#include "AppModel/AppModelFixture.h"
#include "Deck/SavedToast.h"

#include <QDir>
#include <QFile>

namespace Lumivane::Testing {
namespace {

class SettingsWriterTest : public AppModelTest
{
protected:
    QString settingsFile() const { return support.filePath(QStringLiteral("settings.json")); }

    SavedToast toast { platform.virtualClock() };
};

TEST_F(SettingsWriterTest, SavedShowsOnlyAfterTheFileTookARealChange)
{
    AppModel& m = model();
    const SettingsWriter writer(m, toast);

    EXPECT_EQ(writer.write([](LumivaneSettings& s) { s.showHUD = false; }), SettingsWriter::Outcome::saved);
    EXPECT_FALSE(m.settings().showHUD);
    EXPECT_TRUE(QFile::exists(settingsFile()));
    EXPECT_TRUE(toast.isVisible());

    // The same value again: nothing to write, nothing to show.
    ASSERT_TRUE(QFile::remove(settingsFile()));
    // The toast of the first save has to be gone before the second write, or finding it hidden
    // afterwards would prove nothing.
    platform.virtualClock().advance(std::chrono::seconds(2));
    QCoreApplication::processEvents();
    ASSERT_FALSE(toast.isVisible());
    EXPECT_EQ(
        writer.write([](LumivaneSettings& s) { s.showHUD = false; }), SettingsWriter::Outcome::unchanged);
    // The file was deleted above, so its absence shows that an equal value caused no write.
    EXPECT_FALSE(QFile::exists(settingsFile()));
    EXPECT_FALSE(toast.isVisible());
}

TEST_F(SettingsWriterTest, AFailedWriteKeepsTheChangeShowsTheProblemAndNoStamp)
{
    AppModel& m = model();
    const SettingsWriter writer(m, toast);
    // A folder where the file should be: nobody can replace it.
    ASSERT_TRUE(QDir(support.path()).mkdir(QStringLiteral("settings.json")));

    EXPECT_EQ(writer.write([](LumivaneSettings& s) { s.hudSeconds = 3.0; }), SettingsWriter::Outcome::failed);
    EXPECT_EQ(m.settings().hudSeconds, 3.0);
    EXPECT_TRUE(m.saveProblem());
    EXPECT_FALSE(toast.isVisible());

    ASSERT_TRUE(QDir(support.path()).rmdir(QStringLiteral("settings.json")));
    // 3.2 differs from the 3.0 that the failed write left in the model, so this is a real change
    // again.
    EXPECT_EQ(writer.write([](LumivaneSettings& s) { s.hudSeconds = 3.2; }), SettingsWriter::Outcome::saved);
    EXPECT_FALSE(m.saveProblem());
    EXPECT_TRUE(toast.isVisible());
}

} // namespace
} // namespace Lumivane::Testing
