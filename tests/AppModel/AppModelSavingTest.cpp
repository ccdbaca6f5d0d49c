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

TEST_F(SavingTest, WhatWaitsForAPauseIsWrittenOnTheWayOut)
{
    AudioDeviceInfo speakers;
    speakers.id = 1;
    speakers.name = QStringLiteral("Speakers");
    speakers.volume = 0.5;
    speakers.volumeSettable = true;
    platform.simulatedAudio().putDevice(speakers);
    platform.simulatedAudio().putDefault(1, true);
    addPanel(9, 0.5f);
    addMonitor(1, QStringLiteral("DP-1"), 0xA001, QStringLiteral("Monitor A"));
    refresh();
    const QString panel = DisplayIdentity { 0x09E5, 0x0771, 0, {}, true, 0 }.key();
    const QString monitor = keyOf(0xA001);
    ASSERT_EQ(model().outputs().size(), 1);
    platform.virtualClock().setAutoAdvance(false);

    // An outside change and the extra amount are saved after a pause, the volume entry written after one.
    platform.simulatedBacklight().changeFromOutside(9, 0.3f);
    ASSERT_TRUE(runUntil(
        [&] { return std::abs(model().settings().settings(panel).brightness.value_or(0) - 0.3) < 1e-6; }));
    model().setExtraAmount(0.6, monitor, false);
    ASSERT_TRUE(model().setVolume(0.2, model().outputs().front()));
    pumpEvents(30);

    model().finishPendingWrites();
    const std::vector<ActivityEntry> entries = activityEntries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().kind, ActivityKind::volume);
    EXPECT_EQ(entries.back().to, 0.2);
    platform.virtualClock().setAutoAdvance(true);
    restartModel();
    EXPECT_NEAR(model().settings().settings(panel).brightness.value_or(0), 0.3, 1e-6);
    EXPECT_EQ(model().settings().settings(monitor).extraBrightness, 0.6);
    // Written once: the waits that were cut short write nothing more.
    pumpEvents(30);
    EXPECT_EQ(activityEntries().size(), entries.size());
}

} // namespace
} // namespace Lumivane::Testing
