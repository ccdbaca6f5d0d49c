#include "Lumivane/NoTrayNotice.h"

#include "common/PrivateBus.h"
#include "common/RunUntil.h"

#include <gtest/gtest.h>

namespace Lumivane {
namespace {

using Testing::PrivateBus;

const QString notifications = QStringLiteral("org.freedesktop.Notifications");
const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");

// With a tray the icon says where the application is, and nothing more is posted; without one the
// desktop's notification says how to reach it. The calls go out in order on one connection, so the only
// notice the service gets is the one posted without a tray.
TEST(NoTrayNotice, PostedOnlyWhereNoTrayHoldsTheIcon)
{
    if (const QString missing = PrivateBus::missingTools(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    PrivateBus bus;
    ASSERT_TRUE(bus.start()) << bus.error().toStdString();
    ASSERT_TRUE(bus.startTemplate(QStringLiteral("notification_daemon"), notifications))
        << bus.error().toStdString();

    EXPECT_FALSE(NoTrayNotice::postUnlessTray(true, bus.connection()));
    EXPECT_TRUE(NoTrayNotice::postUnlessTray(false, bus.connection()));
    ASSERT_TRUE(Testing::runUntil([&] {
        return !bus.methodCalls(notifications, notificationsPath, QStringLiteral("Notify")).empty();
    }));
    const std::vector<QVariantList> calls
        = bus.methodCalls(notifications, notificationsPath, QStringLiteral("Notify"));
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_GE(calls[0].size(), 5);
    EXPECT_EQ(calls[0].value(0).toString(), QStringLiteral("Lumivane"));
    EXPECT_EQ(calls[0].value(3).toString(), QStringLiteral("Lumivane is running without a tray icon"));
    EXPECT_EQ(calls[0].value(4).toString(),
        QStringLiteral("This desktop shows no tray for its icon. Start Lumivane again to open its Settings; "
                       "the icon comes if a tray starts later."));
}

} // namespace
} // namespace Lumivane
