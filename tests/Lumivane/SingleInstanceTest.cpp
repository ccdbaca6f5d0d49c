#include "Lumivane/SingleInstance.h"

#include "common/PrivateBus.h"
#include "common/RunUntil.h"

#include <QCoroTask>
#include <QDBusConnectionInterface>
#include <gtest/gtest.h>

namespace Lumivane {
namespace {

using Testing::PrivateBus;
using Testing::runUntil;
using Claim = SingleInstance::Claim;

class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const QString missing = PrivateBus::missingTools(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        ASSERT_TRUE(bus.start()) << bus.error().toStdString();
    }

    void TearDown() override
    {
        for (const QString& name : connections)
            QDBusConnection::disconnectFromBus(name);
    }

    // A connection of its own, as another process would have.
    QDBusConnection connect(const QString& name)
    {
        connections.append(name);
        return QDBusConnection::connectToBus(bus.address(), name);
    }

    Claim claim(SingleInstance& instance, const QStringList& urls)
    {
        return QCoro::waitFor(instance.claim(urls));
    }

    PrivateBus bus;
    QStringList connections;
};

TEST_F(SingleInstanceTest, TheFirstOwnsTheNameAndLaterOnesHandOverAndReopen)
{
    SingleInstance first(connect(QStringLiteral("first")));
    QList<QStringList> opened;
    int reopened = 0;
    QObject::connect(
        &first, &SingleInstance::urlsOpened, [&](const QStringList& urls) { opened.append(urls); });
    QObject::connect(&first, &SingleInstance::reopened, [&] { ++reopened; });
    ASSERT_EQ(claim(first, {}), Claim::first);

    SingleInstance second(connect(QStringLiteral("second")));
    const QStringList urls { QStringLiteral("lumivane://settings/keys"),
        QStringLiteral("lumivane://welcome") };
    EXPECT_EQ(claim(second, urls), Claim::forwarded);
    SingleInstance third(connect(QStringLiteral("third")));
    EXPECT_EQ(claim(third, {}), Claim::forwarded);

    EXPECT_TRUE(runUntil([&] { return !opened.isEmpty() && reopened == 1; }));
    EXPECT_EQ(opened, QList<QStringList> { urls });
    EXPECT_EQ(reopened, 1);
}

TEST_F(SingleInstanceTest, TheNameIsFreeAgainWhenTheFirstEnds)
{
    QDBusConnection watcher = connect(QStringLiteral("watcher"));
    {
        SingleInstance first(connect(QStringLiteral("first")));
        ASSERT_EQ(claim(first, {}), Claim::first);
        EXPECT_TRUE(watcher.interface()->isServiceRegistered(SingleInstance::serviceName()).value());
    }
    EXPECT_TRUE(runUntil(
        [&] { return !watcher.interface()->isServiceRegistered(SingleInstance::serviceName()).value(); }));
    SingleInstance next(connect(QStringLiteral("next")));
    EXPECT_EQ(claim(next, {}), Claim::first);
}

TEST_F(SingleInstanceTest, WithoutABusTheProcessRunsAlone)
{
    SingleInstance alone(QDBusConnection(QStringLiteral("no-such-connection")));
    EXPECT_EQ(claim(alone, { QStringLiteral("lumivane://settings") }), Claim::unavailable);
}

} // namespace
} // namespace Lumivane
