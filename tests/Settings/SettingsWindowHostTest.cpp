#include "Settings/SettingsWindowHost.h"

#include "AppModel/AppModel.h"
#include "Lumivane/AppTestSupport.h"
#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/Notifications.h"
#include "Panel/SoundViewModel.h"
#include "Simulated/SimulatedPlatform.h"

#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace Lumivane {
namespace {

QStringList qmlWarnings;
QtMessageHandler previousHandler = nullptr;

void recordWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The offscreen platform says that it cannot raise windows; that is no fault of the view.
    if (type != QtDebugMsg && type != QtInfoMsg
        && !message.startsWith(QLatin1String("This plugin does not support")))
        qmlWarnings.append(message);
    if (previousHandler)
        previousHandler(type, context, message);
}

class SettingsWindowHostTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        qputenv("LUMIVANE_SUPPORT_DIR", folder.path().toUtf8());
        platform.virtualClock().setAutoAdvance(false);
        qmlWarnings.clear();
        previousHandler = qInstallMessageHandler(recordWarnings);
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

    void TearDown() override
    {
        qInstallMessageHandler(previousHandler);
        qunsetenv("LUMIVANE_SUPPORT_DIR");
    }

    QTemporaryDir folder;
    SimulatedPlatform platform;
    FlightRecorder recorder { platform.virtualClock(), folder.path() };
    ActivityLog activity { folder.filePath(QStringLiteral("activity.jsonl")) };
    Notifications notifications;
    AppModel model { platform, platform.virtualClock(),
        AppModel::Services {
            .recorder = &recorder, .activityLog = &activity, .notifications = &notifications } };
    QQmlEngine engine;
    QList<QWindow*> kept;
    SettingsWindowHost::KeepPlace keeper = [this](QWindow* window) { kept.append(window); };
};

TEST_F(SettingsWindowHostTest, OneWindowThatSwitchesPanesAndGoesWhenClosed)
{
    SettingsWindowHost host(engine, keeper, model, nullptr);
    int closed = 0;
    QObject::connect(&host, &SettingsWindowHost::closed, [&] { ++closed; });

    host.open(std::nullopt);
    QQuickWindow* window = host.window();
    ASSERT_NE(window, nullptr) << qmlWarnings.join(u'\n').toStdString();
    EXPECT_EQ(window->title(), QStringLiteral("Lumivane Settings"));
    EXPECT_EQ(window->minimumSize(), QSize(940, 660));
    EXPECT_EQ(window->maximumSize(), QSize(1240, 3000));
    EXPECT_EQ(window->property("pane").toString(), QStringLiteral("general"));
    EXPECT_EQ(kept, QList<QWindow*> { window });

    // Open again with a pane: the same window, on that pane; with none, the pane stays.
    host.open(SettingsPane::sound);
    EXPECT_EQ(host.window(), window);
    EXPECT_EQ(window->property("pane").toString(), QStringLiteral("sound"));
    EXPECT_EQ(model.pendingPane(), SettingsPane::sound);
    host.open(std::nullopt);
    EXPECT_EQ(window->property("pane").toString(), QStringLiteral("sound"));

    window->close();
    Testing::drainEvents();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(host.window(), nullptr);

    host.open(SettingsPane::log);
    ASSERT_NE(host.window(), nullptr);
    EXPECT_EQ(host.window()->property("pane").toString(), QStringLiteral("log"));
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

TEST_F(SettingsWindowHostTest, TheSoundPaneReadsTheDevicesEachTimeItIsChosen)
{
    SoundViewModel sound;
    SettingsWindowHost host(engine, keeper, model, nullptr);
    host.setSound(&sound);
    int refreshes = 0;
    QObject::connect(&sound, &SoundViewModel::refreshRequested, [&] { ++refreshes; });
    const auto soundPage = [&] {
        auto* page = host.window()->findChild<QQuickItem*>(QStringLiteral("soundPage"));
        return page && page->isVisible() ? page : nullptr;
    };

    host.open(SettingsPane::general);
    ASSERT_NE(host.window(), nullptr) << qmlWarnings.join(u'\n').toStdString();
    EXPECT_EQ(soundPage(), nullptr);
    EXPECT_EQ(refreshes, 0);

    host.open(SettingsPane::sound);
    EXPECT_NE(soundPage(), nullptr);
    EXPECT_EQ(refreshes, 1);
    host.open(SettingsPane::keys);
    EXPECT_EQ(soundPage(), nullptr);
    host.open(SettingsPane::sound);
    EXPECT_EQ(refreshes, 2);
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

TEST_F(SettingsWindowHostTest, EscapeClosesTheWindow)
{
    SettingsWindowHost host(engine, keeper, model, nullptr);
    int closed = 0;
    QObject::connect(&host, &SettingsWindowHost::closed, [&] { ++closed; });
    host.open(SettingsPane::general);
    QQuickWindow* window = host.window();
    ASSERT_NE(window, nullptr) << qmlWarnings.join(u'\n').toStdString();
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    QTest::keyClick(window, Qt::Key_Escape);
    Testing::drainEvents();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(host.window(), nullptr);
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

TEST_F(SettingsWindowHostTest, AWindowThatCannotBeMadeSaysWhy)
{
    // An engine that finds an empty design system first cannot make the window.
    QTemporaryDir modules;
    ASSERT_TRUE(QDir(modules.path()).mkpath(QStringLiteral("Deck")));
    QFile qmldir(modules.filePath(QStringLiteral("Deck/qmldir")));
    ASSERT_TRUE(qmldir.open(QIODevice::WriteOnly));
    qmldir.write("module Deck\n");
    qmldir.close();
    engine.addImportPath(modules.path());
    SettingsWindowHost host(engine, keeper, model, nullptr);
    QStringList reasons;
    int opened = 0;
    QObject::connect(
        &host, &SettingsWindowHost::failed, [&](const QString& reason) { reasons.append(reason); });
    QObject::connect(&host, &SettingsWindowHost::opened, [&] { ++opened; });

    host.open(SettingsPane::general);
    EXPECT_EQ(host.window(), nullptr);
    EXPECT_EQ(opened, 0);
    ASSERT_EQ(reasons.size(), 1);
    EXPECT_TRUE(reasons.first().startsWith(QLatin1String("qrc:/qt/qml/Lumivane/Settings/SettingsWindow.qml")))
        << reasons.first().toStdString();
    qmlWarnings.clear();
}

} // namespace
} // namespace Lumivane
