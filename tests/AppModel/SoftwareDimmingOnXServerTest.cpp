/*
 * Runs an AppModel against a private X server while the display list, the clock and the owner
 * check stay simulated, and reads the server's gamma tables back to see what a brightness change
 * did. The same EDID bytes go to the server's output, to the connector directory and to the
 * simulated display, so all three describe one monitor. The tables, the journal and the services
 * outlive both AppModel scopes, so the second scope plays the next launch. GammaState is shared by
 * the whole process and must be bound to these tables before the first model is made.
 */
#include "AppModel/AppModel.h"
#include "DisplayEngine/GammaState.h"
#include "DisplayEngine/JournalFile.h"
#include "DisplayEngine/SoftwareDimmer.h"
#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/LogLock.h"
#include "LumivaneCore/Notifications.h"
#include "LumivaneCore/OwnerAuthenticator.h"
#include "Platform/Linux/RandRGammaTables.h"
#include "Platform/Simulated/SimulatedEDID.h"
#include "Platform/Simulated/SimulatedOwnerCheck.h"
#include "Platform/Simulated/SimulatedPlatform.h"
#include "common/OutputEDID.h"
#include "common/PrivateXServer.h"
#include "common/SimulatedPlatformWith.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <xcb/randr.h>
#include <xcb/xcb.h>

namespace Lumivane {
namespace {

// A monitor that takes no DDC/CI, on a connector the kernel shows with its EDID, driven by an X server
// whose driver names the output its own way: dimming it in software sets the server's gamma tables.
TEST(SoftwareDimmingOnXServer, ADisplayWithoutDDCIsDimmedThroughTheServersGammaTables)
{
    if (!PrivateXServer::isInstalled())
        GTEST_SKIP() << "Xvfb is not installed";
    PrivateXServer server;
    ASSERT_TRUE(server.isRunning()) << server.errorString().toStdString();
    const QByteArray edid = SimulatedEDID::make(0x10AC, 0x4001, 0x5001, QStringLiteral("Office 24"));
    ASSERT_TRUE(Testing::showEDID(server.displayName(), edid, Testing::Outputs::first));

    QTemporaryDir support;
    ASSERT_TRUE(support.isValid());
    // Imitates the kernel's drm directory with one connected connector. The 42 in its connector_id
    // file is the id given to addDisplay and to each read and write of the tables below.
    const QDir connector(support.filePath(QStringLiteral("drm/card0-HDMI-A-1")));
    ASSERT_TRUE(connector.mkpath(QStringLiteral(".")));
    for (const auto& [name, text] : { std::pair { "status", QByteArray("connected\n") },
             std::pair { "connector_id", QByteArray("42\n") }, std::pair { "edid", edid } }) {
        // The destructor closes the file at the end of each pass, so the text is on disk before
        // the tables are given this directory.
        QFile file(connector.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    const QByteArray previousSupport = qgetenv("LUMIVANE_SUPPORT_DIR");
    qputenv("LUMIVANE_SUPPORT_DIR", support.path().toUtf8());

    SimulatedPlatform simulated;
    RandRGammaTables tables(
        server.displayName(), RandRGammaTables::defaultReplyTimeout, support.filePath(QStringLiteral("drm")));
    // Only the gamma tables are replaced; the rest of the platform still comes from the
    // simulation.
    Testing::SimulatedPlatformWith platform(simulated, { .gammaTables = &tables });
    simulated.simulatedDisplayList().addDisplay({ 42, 0, false, connector.path(), edid, std::nullopt });
    // A new Xvfb's tables are all zero; a desktop's start as the identity.
    const std::vector<float> identity = SoftwareDimmer::identityTable(256);
    ASSERT_TRUE(tables.write(42, GammaRamp { identity, identity, identity }));
    GammaState::bindShared(tables);
    const QString journal = support.filePath(QStringLiteral("gamma-journal.json"));
    GammaState::shared().configure(journal);

    // The models get these services as plain pointers. Declared out here, they are destroyed after
    // both models.
    FlightRecorder recorder(simulated.virtualClock(), support.path());
    ActivityLog activity(support.filePath(QStringLiteral("activity.jsonl")));
    Notifications notifications;
    SimulatedOwnerCheck check;
    LogLock lock(std::make_unique<OwnerAuthenticator>(check, LogLock::ownerActions()),
        simulated.virtualClock(), recorder);
    {
        AppModel model(platform, simulated.virtualClock(),
            AppModel::Services { .recorder = &recorder,
                .activityLog = &activity,
                .logLock = &lock,
                .notifications = &notifications });
        QCoro::waitFor(model.refresh(true, true));
        ASSERT_EQ(model.rows().size(), 1u);
        const QString key = model.rows().front().id();
        // Makes sure the row has no hardware control, so the change of level below can only come
        // from software dimming.
        ASSERT_FALSE(model.rows().front().isControllable());
        model.setSoftwareDimming(true, key);

        QCoro::waitFor(model.setBrightness(0.4, key, false, false, false));
        EXPECT_EQ(model.rows().front().brightness, 0.4);
        const std::optional<GammaRamp> dimmed = tables.read(42, 256);
        ASSERT_TRUE(dimmed && dimmed->red.size() == 256u);
        // The X server keeps gamma entries as 16-bit numbers, so the tolerance is one step: 0.4 is
        // 26214 of 65535. The journal, checked next, holds the factor itself and gets a far
        // tighter bound.
        EXPECT_NEAR(dimmed->red.back(), 0.4, 1.0 / 65535);
        EXPECT_NEAR(JournalFile::read(journal)[42], 0.4, 1e-9);
        // The second model depends on this saved level, as nothing there sets a brightness.
        EXPECT_EQ(model.settings().settings(key).brightness, 0.4);

        // Quitting puts the server's tables back.
        SoftwareDimmer::resetAll();
        // The identity table written at the start ends in 1, so its last entry must read 1 again.
        const std::optional<GammaRamp> restored = tables.read(42, 256);
        ASSERT_TRUE(restored && restored->red.size() == 256u);
        EXPECT_NEAR(restored->red.back(), 1.0, 1.0 / 65535);
    }
    {
        // The next run dims it again, at its saved level, after the launch has put back what a crash
        // could have left.
        EXPECT_TRUE(SoftwareDimmer::recoverFromCrash(journal).empty());
        SoftwareDimmer::resetAll();
        AppModel model(platform, simulated.virtualClock(),
            AppModel::Services { .recorder = &recorder,
                .activityLog = &activity,
                .logLock = &lock,
                .notifications = &notifications });
        // Neither setSoftwareDimming nor setBrightness is called on this model: the refresh alone
        // has to bring back 0.4 from what the first one saved.
        QCoro::waitFor(model.refresh(false, true));
        ASSERT_EQ(model.rows().size(), 1u);
        EXPECT_EQ(model.rows().front().brightness, 0.4);
        const std::optional<GammaRamp> dimmed = tables.read(42, 256);
        ASSERT_TRUE(dimmed && dimmed->red.size() == 256u);
        EXPECT_NEAR(dimmed->red.back(), 0.4, 1.0 / 65535);
        SoftwareDimmer::resetAll();
    }
    GammaState::shared().configure({});
    GammaState::bindShared(simulated.gammaTables());
    qputenv("LUMIVANE_SUPPORT_DIR", previousSupport);
}

} // namespace
} // namespace Lumivane
