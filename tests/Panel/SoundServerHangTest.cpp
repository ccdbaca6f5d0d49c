#include "AppModel/AppModelFixture.h"
#include "Panel/SoundViewFeed.h"
#include "Platform/Linux/PulseAudioSystem.h"
#include "common/SilentSocket.h"
#include "common/SimulatedPlatformWith.h"

namespace Lumivane::Testing {
namespace {

class SoundServerHangTest : public AppModelTest
{
protected:
    SoundServerHangTest() { qputenv("PULSE_COOKIE", folder.filePath(QStringLiteral("cookie")).toUtf8()); }
    ~SoundServerHangTest() override { qunsetenv("PULSE_COOKIE"); }

    PulseAudioSystem::Options options() const
    {
        PulseAudioSystem::Options options;
        options.server = QStringLiteral("unix:") + socketPath();
        // Any wait on the server from the main thread would outlast the whole test.
        options.timeout = std::chrono::minutes(10);
        options.reconnectDelay = std::chrono::minutes(10);
        return options;
    }
    QString socketPath() const { return folder.filePath(QStringLiteral("native")); }

    QTemporaryDir folder;
};

TEST_F(SoundServerHangTest, TheModelAndThePanelGoOnWhileTheServerHangs)
{
    // The server takes no connection until the test lets it in, which the test can only do once the
    // model's start and the panel's openings have returned.
    SilentSocket silent(socketPath(), false);
    ASSERT_TRUE(silent.listening());
    PulseAudioSystem audio(options());
    SimulatedPlatformWith machine(platform, { .audio = &audio });
    auto hung = std::make_unique<AppModel>(
        machine, platform.clock(), AppModel::Services { &hud, &recorder, &activity, &lock, &notifications });
    SoundViewModel view;
    SoundViewFeed feed(*hung, view);
    for (int opening = 0; opening < 4; ++opening)
        view.appeared();
    EXPECT_FALSE(hung->setSystemVolume(0.5, false)) << "no output is known yet";
    pumpEvents(20);
    EXPECT_TRUE(hung->outputs().isEmpty());
    EXPECT_FALSE(silent.gaveUp()) << "the main thread waited on the server";
    silent.letIn();
    ASSERT_TRUE(runUntil([&] { return silent.accepted() == 1; }));
    for (int opening = 0; opening < 4; ++opening)
        view.appeared();
    pumpEvents(20);
    EXPECT_TRUE(hung->outputs().isEmpty());

    // The server goes: the attempt under way ends, and the asks that waited behind it try no other.
    silent.close();
    feed.disconnect();
    hung.reset();
    EXPECT_EQ(silent.accepted(), 1);
}

} // namespace
} // namespace Lumivane::Testing
