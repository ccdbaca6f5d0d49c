#include "LumivaneCore/Notifications.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

using namespace Lumivane;

TEST(Notifications, APostFromAnyThreadArrivesOnTheHubsThreadWithItsUserInfo)
{
    Notifications& hub = Notifications::shared();
    EXPECT_EQ(hub.thread(), QCoreApplication::instance()->thread());
    QStringList names;
    QVariantMap info;
    QThread* deliveredOn = nullptr;
    const auto connection = QObject::connect(
        &hub, &Notifications::posted, [&](const QString& name, const QVariant&, const QVariantMap& userInfo) {
            names.append(name);
            info = userInfo;
            deliveredOn = QThread::currentThread();
        });

    std::thread([&] {
        hub.post(Notifications::darkModeShortcutChanged, {}, { { QStringLiteral("listening"), true } });
    }).join();
    EXPECT_TRUE(names.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(names, QStringList { QStringLiteral("app.vane.darkModeShortcutChanged") });
    EXPECT_EQ(info.value(QStringLiteral("listening")), true);
    EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());

    hub.post(Notifications::keysChanged);
    EXPECT_EQ(names.last(), QStringLiteral("app.vane.keysChanged"));
    QObject::disconnect(connection);
}
