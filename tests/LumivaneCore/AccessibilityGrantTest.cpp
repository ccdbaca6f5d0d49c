/*
 * Checks how AccessibilityGrant requests the input right, opens the settings and relaunches the
 * program, on a simulated platform that counts what it is asked to do. A request does part of its
 * work on the thread pool and then queues a prompt for the main thread, so tests call
 * finishRequest() before they read the counts. What gets recorded goes through the shared
 * FlightRecorder and is read back from the temporary folder.
 */
#include "LumivaneCore/AccessibilityGrant.h"

#include "LumivaneCore/FlightRecorder.h"
#include "Platform/Simulated/SimulatedPlatform.h"
#include "common/TestFiles.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>

using namespace Lumivane;
using namespace Lumivane::Testing;
using namespace std::chrono_literals;
using Outcome = InputAccess::Reset::Outcome;

namespace {

class AccessibilityGrantTest : public testing::Test
{
protected:
    // Points the program's support folder at the temporary one, where diagnostics() looks for the
    // recorder's file.
    void SetUp() override { qputenv("LUMIVANE_SUPPORT_DIR", folder.path().toUtf8()); }
    void TearDown() override { qunsetenv("LUMIVANE_SUPPORT_DIR"); }

    SimulatedInputAccess& access() { return platform.simulatedInputAccess(); }

    // Lets the background step and the prompt it queues on the main thread run.
    static void finishRequest()
    {
        // The order matters: the pool's work queues the prompt, so handling events first could
        // find nothing to run.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

    QStringList diagnostics()
    {
        // Flushed first, as the lines are read from the file. Empty parts are skipped because the
        // last line break would otherwise add one.
        FlightRecorder::shared().flush();
        return QString::fromUtf8(readFile(folder.filePath(QStringLiteral("diagnostics.jsonl"))))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir folder;
    SimulatedPlatform platform;
};

} // namespace

TEST_F(AccessibilityGrantTest, RequestWhenGrantedResetsNothingAndShowsNothing)
{
    access().setGranted(true);
    // An answer is ready although none should be needed, so a reset run by mistake would count and
    // leave a line.
    access().setResetAnswer({ Outcome::Finished, 0 });
    AccessibilityGrant::request(platform);
    finishRequest();
    EXPECT_EQ(access().resets(), 0);
    EXPECT_EQ(access().prompts(), 0);
    EXPECT_TRUE(diagnostics().isEmpty());

    AccessibilityGrant::openSettings(platform);
    finishRequest();
    EXPECT_EQ(access().resets(), 0);
    EXPECT_EQ(access().opened(), QList<QUrl> { AccessibilityGrant::settingsURL(platform) });
}

TEST_F(AccessibilityGrantTest, RequestWithoutTheRightResetsRecordsAndPrompts)
{
    struct Case
    {
        InputAccess::Reset reset;
        // The status text expected in the record, or nothing where no line may be written.
        std::optional<QString> status;
    };
    const std::vector<Case> cases {
        { { Outcome::Finished, 0 }, QStringLiteral("0") },
        { { Outcome::Finished, 70 }, QStringLiteral("70") },
        { { Outcome::CouldNotStart, 0 }, QStringLiteral("could not run the reset tool") },
        { { Outcome::NothingKept, 0 }, std::nullopt },
    };
    // The simulated counts and the recorded lines pile up over the cases, so both totals run
    // along: after the four rows there are 4 prompts but only 3 lines.
    int lines = 0;
    int prompts = 0;
    for (const Case& c : cases) {
        access().setResetAnswer(c.reset);
        AccessibilityGrant::request(platform);
        finishRequest();
        EXPECT_EQ(access().prompts(), ++prompts);
        const QStringList recorded = diagnostics();
        lines += c.status ? 1 : 0;
        ASSERT_EQ(recorded.size(), lines);
        if (c.status) {
            // Matching the neighbouring keys as one piece also shows that the status is written as
            // text, "0" included.
            EXPECT_TRUE(recorded.last().contains(
                QStringLiteral("\"event\":\"accessibility-row-cleared\",\"status\":\"%1\"").arg(*c.status)))
                << recorded.last().toStdString();
        }
    }
}

TEST_F(AccessibilityGrantTest, OpenSettingsWithoutTheRightAlsoRequestsIt)
{
    AccessibilityGrant::openSettings(platform);
    finishRequest();
    // The right is not granted in a new simulated platform, so opening the settings starts the
    // whole request as well.
    EXPECT_EQ(access().resets(), 1);
    EXPECT_EQ(access().prompts(), 1);
    EXPECT_EQ(access().opened().size(), 1);
}

TEST_F(AccessibilityGrantTest, SettingsThatCannotBeOpenedAreExplainedInstead)
{
    access().setGranted(true);
    AccessibilityGrant::openSettings(platform);
    EXPECT_EQ(access().placesShown(), 0);

    access().setOpens(false);
    AccessibilityGrant::openSettings(platform);
    // The failed attempt is counted as opened too; only placesShown() tells the two calls apart.
    EXPECT_EQ(access().opened().size(), 2);
    EXPECT_EQ(access().placesShown(), 1);
}

TEST_F(AccessibilityGrantTest, RelaunchStartsTheProgramItselfAfterThisOneAndQuits)
{
    AccessibilityGrant::relaunch(platform);
    const auto starts = platform.simulatedProcesses().starts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts.front().program, QCoreApplication::applicationFilePath());
    // This process's id and the one-second delay go along with the start, so that the new copy
    // follows the one that is quitting.
    EXPECT_EQ(starts.front().pid, QCoreApplication::applicationPid());
    EXPECT_EQ(starts.front().delay, 1s);
    EXPECT_EQ(platform.simulatedProcesses().quitRequests(), 1);
    ASSERT_EQ(diagnostics().size(), 1);
    EXPECT_TRUE(diagnostics().first().contains(
        QStringLiteral("\"event\":\"relaunching\",\"reason\":\"accessibility\"")));

    // A program that cannot be started still lets the application quit.
    platform.simulatedProcesses().setStartFails(true);
    AccessibilityGrant::relaunch(platform);
    // The count includes the first relaunch, so 2 means that the failed start asked to quit as
    // well.
    EXPECT_EQ(platform.simulatedProcesses().quitRequests(), 2);
}

TEST(AccessibilityGrantPlace, NamesTheRuleThatGivesTheRight)
{
    EXPECT_EQ(AccessibilityGrant::paneName(), QStringLiteral("70-lumivane-input.rules"));
    EXPECT_EQ(AccessibilityGrant::panePath(), QStringLiteral("/etc/udev/rules.d/70-lumivane-input.rules"));
}
