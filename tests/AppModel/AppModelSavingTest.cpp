#include "AppModelFixture.h"

#include <QDir>

namespace Lumivane::Testing {
namespace {

using SavingTest = AppModelTest;

TEST_F(SavingTest, TheProblemOfAFileLastsUntilThatFileSaves)
{
    AppModel& m = model();
    // A folder where the file should be: no user, not even root, can replace it.
    ASSERT_TRUE(QDir(support.path()).mkdir(QStringLiteral("settings.json")));
    m.saveSettings();
    ASSERT_TRUE(m.saveProblem());
    EXPECT_TRUE(m.saveProblem()->startsWith(QStringLiteral("Lumivane couldn't save your settings: ")));
    const std::vector<QJsonObject> failed = events(QStringLiteral("save-failed"));
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].value(QStringLiteral("file")).toString(), QStringLiteral("settings"));
    EXPECT_FALSE(failed[0].value(QStringLiteral("error")).toString().isEmpty());

    // Another file saving does not hide that the settings are still not saved.
    m.savePresets();
    ASSERT_TRUE(m.saveProblem());
    EXPECT_TRUE(m.saveProblem()->contains(QStringLiteral("your settings")));

    ASSERT_TRUE(QDir(support.path()).mkdir(QStringLiteral("schedules.json")));
    m.saveSchedules();
    EXPECT_TRUE(m.saveProblem()->contains(QStringLiteral("your schedules")));

    ASSERT_TRUE(QDir(support.path()).rmdir(QStringLiteral("schedules.json")));
    m.saveSchedules();
    EXPECT_TRUE(m.saveProblem()->contains(QStringLiteral("your settings")));

    ASSERT_TRUE(QDir(support.path()).rmdir(QStringLiteral("settings.json")));
    m.saveSettings();
    EXPECT_FALSE(m.saveProblem());
}

TEST_F(SavingTest, AnUnwritableSupportFolderIsReported)
{
    // The support folder lies under a plain file, so it cannot be made.
    writeFile(support.filePath(QStringLiteral("plain")), "x");
    qputenv("LUMIVANE_SUPPORT_DIR", support.filePath(QStringLiteral("plain/Lumivane")).toUtf8());
    AppModel& m = model();
    m.addSchedule(Schedule());
    EXPECT_EQ(m.schedules().size(), 1u);
    ASSERT_TRUE(m.saveProblem());
    EXPECT_TRUE(m.saveProblem()->startsWith(QStringLiteral("Lumivane couldn't save your schedules: ")));
}

TEST_F(SavingTest, AddingAScheduleSavesAndPostsEvenWhenTheSaveFails)
{
    int posted = 0;
    QObject::connect(&notifications, &Notifications::posted,
        [&](const QString& name) { posted += name == Notifications::schedulesChanged; });
    AppModel& m = model();
    ASSERT_TRUE(QDir(support.path()).mkdir(QStringLiteral("schedules.json")));
    m.addSchedule(Schedule());
    QCoreApplication::processEvents();
    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(model().saveProblem());
}

TEST_F(SavingTest, LogSettingsReachTheLockAndTheLog)
{
    LumivaneSettings settings;
    settings.displayLogUnlockMinutes = 15;
    settings.displayLogLocked = false;
    settings.displayLogKeepDays = 7;
    AppModel::applyLog(settings, lock, activity, platform.clock().wallTime());
    EXPECT_EQ(lock.grace(), 900.0);
    EXPECT_FALSE(lock.required());
    EXPECT_EQ(activity.keepDays(), 7);
    QThreadPool::globalInstance()->waitForDone();

    settings.displayLogLocked = true;
    AppModel::applyLog(settings, lock, activity, platform.clock().wallTime());
    EXPECT_TRUE(lock.required());
    EXPECT_FALSE(lock.isUnlocked());
}

} // namespace
} // namespace Lumivane::Testing
