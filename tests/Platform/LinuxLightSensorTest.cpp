/*
 * Checks how light readings and the lid state are obtained on Linux, from a sysfs tree written to
 * disk and from mock services on a private bus. The IIO test compares the sensor list and lux
 * values with what the written files should yield. The proxy tests start a bus in SetUp, put a
 * mock net.hadess.SensorProxy on it and follow one rule through restarts: the sensor has to be
 * claimed, and the level read with a new claim is dropped. Tests that loop over cases stop the
 * mock after each one, so the next can take the same bus name.
 */
#include "Platform/Linux/LinuxLightSensor.h"

#include "Platform/Linux/IioLightClient.h"
#include "Platform/Linux/SensorProxyLightClient.h"
#include "SysfsTree.h"
#include "common/Login1Names.h"
#include "common/PrivateBus.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <gtest/gtest.h>

using namespace Lumivane;
using namespace Lumivane::Testing;
using namespace std::chrono_literals;

namespace {

const QString proxy = QStringLiteral("net.hadess.SensorProxy");
const QString proxyPath = QStringLiteral("/net/hadess/SensorProxy");
using Lumivane::Testing::logind;
using Lumivane::Testing::logindPath;
using Lumivane::Testing::managerInterface;

// No connection was ever registered with Qt under this name, so the object is a disconnected one:
// calls on it fail at once instead of reaching a real bus.
QDBusConnection noBus()
{
    return QDBusConnection(QStringLiteral("lumivane-no-bus"));
}

// Light sensors in IIO: a processed one, a raw one with scale and offset, a broken one, and an
// accelerometer that is not a light sensor.
void buildSensors(const SysfsTree& tree)
{
    const QString devices = QStringLiteral("bus/iio/devices/");
    tree.write(devices + QStringLiteral("iio:device0/in_accel_x_raw"), "12\n");
    tree.write(devices + QStringLiteral("iio:device1/in_illuminance_input"), "123.5\n");
    // Expected lux is (raw + offset) * scale, here (200 - 10) * 0.5 = 95. The scale file has no
    // channel number while raw and offset have a 0, so both spellings must be found for one
    // channel.
    tree.write(devices + QStringLiteral("iio:device10/in_illuminance0_raw"), "200\n");
    tree.write(devices + QStringLiteral("iio:device10/in_illuminance_scale"), "0.5\n");
    tree.write(devices + QStringLiteral("iio:device10/in_illuminance0_offset"), "-10\n");
    // The file exists, so the device is listed as a light sensor, but its text is no number and
    // gives no reading.
    tree.write(devices + QStringLiteral("iio:device2/in_illuminance_raw"), "dark\n");
    tree.mkdir(devices + QStringLiteral("trigger0"));
}

TEST(IioLightClient, FindsAndReadsTheIlluminanceChannels)
{
    SysfsTree tree;
    buildSensors(tree);
    IioLightClient client(tree.path(QStringLiteral("bus/iio/devices")));

    // The order is by device number: as plain text, iio:device10 would come before iio:device2.
    // The accelerometer and the trigger directory are left out.
    const std::vector<QString> expected { QStringLiteral("iio:device1"), QStringLiteral("iio:device2"),
        QStringLiteral("iio:device10") };
    EXPECT_EQ(client.sensors(), expected);

    // Besides the good readings, these names must give none: a file that holds no number, a device
    // without a light channel, a device that does not exist, and a path that leads out of the
    // devices directory.
    const struct
    {
        QString sensor;
        std::optional<double> lux;
    } cases[] = {
        { QStringLiteral("iio:device1"), 123.5 },
        { QStringLiteral("iio:device10"), 95.0 },
        { QStringLiteral("iio:device2"), std::nullopt },
        { QStringLiteral("iio:device0"), std::nullopt },
        { QStringLiteral("iio:device7"), std::nullopt },
        { QStringLiteral("../../../etc"), std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(client.lux(c.sensor), c.lux) << c.sensor.toStdString();
}

// The number of sources is fixed at two whatever the machine offers; whether one is usable shows
// only in connect. Index 2 is one past the last source and gives null like the others, and an
// unknown lid counts as open.
TEST(LinuxLightSensor, WithoutABusOrIioThereIsNoClient)
{
    SysfsTree empty;
    LinuxLightSensor sensor(empty.root(), noBus(), 1s);
    EXPECT_EQ(sensor.sourceCount(), 2);
    EXPECT_EQ(sensor.connect(0), nullptr);
    EXPECT_EQ(sensor.connect(1), nullptr);
    EXPECT_EQ(sensor.connect(2), nullptr);
    EXPECT_FALSE(sensor.lidClosed());
}

class SensorProxyTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Missing tools skip the test, whereas a bus that fails to start with the tools present is
        // a failure. Both happen in SetUp, so the test body does not run in either case.
        if (const QString missing = PrivateBus::missingTools(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        ASSERT_TRUE(bus.start()) << bus.error().toStdString();
    }

    void startProxy(const QString& parameters)
    {
        ASSERT_TRUE(bus.startTemplate(QStringLiteral("iio-sensors-proxy"), proxy, parameters))
            << bus.error().toStdString();
    }

    // The connections that hold a claim on the light sensor.
    QStringList lightClaimants() const
    {
        const QDBusMessage reply = bus.mockCall(proxy, proxyPath, QStringLiteral("GetInternalProperty"),
            { QStringLiteral("AmbientLightOwners") });
        // An error reply, for instance with no proxy on the bus, yields an empty list, the same as
        // a proxy nobody has claimed.
        if (reply.type() != QDBusMessage::ReplyMessage)
            return {};
        const QVariant owners = reply.arguments().constFirst();
        // QtDBus hands over some containers still marshalled as a QDBusArgument, which
        // toStringList cannot read, so that form is unpacked explicitly.
        return owners.canConvert<QDBusArgument>() ? qdbus_cast<QStringList>(owners.value<QDBusArgument>())
                                                  : owners.toStringList();
    }

    PrivateBus bus;
};

TEST_F(SensorProxyTest, ClaimsTheSensorAndReadsLux)
{
    startProxy(QStringLiteral(R"({"has_ambient_light": true, "light_level": 250.0})"));
    LinuxLightSensor sensor(QString(), bus.connection(), 2s);
    const std::unique_ptr<LightSensorClient> client = sensor.connect(0);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->sensors(), std::vector<QString> { proxy });
    // The first reading belongs to the fresh claim and is thrown away; only the second one counts.
    client->lux(proxy);
    EXPECT_EQ(client->lux(proxy), 250.0);
    // The claimant is the unique name of our connection, and it is there just once although the
    // client has listed the sensors and read twice.
    EXPECT_EQ(lightClaimants(), QStringList { bus.connection().baseService() });
}

TEST_F(SensorProxyTest, AClaimIsRenewedWhenTheProxyRestarts)
{
    const QString parameters = QStringLiteral(R"({"has_ambient_light": true, "light_level": 5.0})");
    startProxy(parameters);
    SensorProxyLightClient client(bus.connection(), 2s);
    EXPECT_FALSE(client.sensors().empty());

    // A claim lives in the proxy process and is lost with it. The same client object has to notice
    // both the loss and the return, and listing the sensors is enough to make it claim again.
    bus.stopMock(proxy);
    EXPECT_TRUE(client.sensors().empty());
    startProxy(parameters);
    EXPECT_FALSE(client.sensors().empty());
    EXPECT_EQ(lightClaimants(), QStringList { bus.connection().baseService() });
}

TEST_F(SensorProxyTest, TheLevelReadWithAClaimIsNotTakenAsTheRoomsLight)
{
    // The proxy has not measured for us when the claim is made: what it shows then is stale.
    const QString parameters = QStringLiteral(R"({"has_ambient_light": true, "light_level": 250.0})");
    startProxy(parameters);
    SensorProxyLightClient client(bus.connection(), 2s);
    // This read makes the claim itself, as the sensors were not listed before. The 250 that the
    // proxy already shows is held back once and accepted on the next read.
    EXPECT_EQ(client.lux(proxy), std::nullopt);
    EXPECT_EQ(client.lux(proxy), 250.0);

    bus.stopMock(proxy);
    EXPECT_EQ(client.lux(proxy), std::nullopt);
    // The restarted proxy shows 0.0, which would pass for a dark room if the first level after the
    // new claim were believed.
    startProxy(QStringLiteral(R"({"has_ambient_light": true, "light_level": 0.0})"));
    // Claimed again while the sensors are listed, as the room-light reader does before each read.
    EXPECT_EQ(client.sensors(), std::vector<QString> { proxy });
    EXPECT_EQ(client.lux(proxy), std::nullopt);
    // Changes the level inside the mock, as a measurement made after the claim would. Without it
    // the next read could not be told from the stale 0.0.
    const QDBusMessage measured = bus.mockCall(proxy, proxyPath, QStringLiteral("SetInternalProperty"),
        { QStringLiteral("net.hadess.SensorProxy"), QStringLiteral("LightLevel"),
            QVariant::fromValue(QDBusVariant(300.0)) });
    ASSERT_EQ(measured.type(), QDBusMessage::ReplyMessage) << measured.errorMessage().toStdString();
    EXPECT_EQ(client.lux(proxy), 300.0);
}

TEST_F(SensorProxyTest, OnlyLevelsInLuxCount)
{
    // The unit decides whether a level is usable, not whether the sensor exists: it stays listed,
    // but its 3.0 is not passed on as lux.
    startProxy(
        QStringLiteral(R"({"has_ambient_light": true, "light_level_unit": "vendor", "light_level": 3.0})"));
    SensorProxyLightClient client(bus.connection(), 2s);
    EXPECT_EQ(client.sensors(), std::vector<QString> { proxy });
    EXPECT_EQ(client.lux(proxy), std::nullopt);
}

// The proxy is on the bus, so connect succeeds; the missing light sensor shows in an empty list.
// No claim may be made then either.
TEST_F(SensorProxyTest, AProxyWithoutALightSensorOffersNone)
{
    startProxy(QStringLiteral(R"({"has_accelerometer": true})"));
    LinuxLightSensor sensor(QString(), bus.connection(), 2s);
    const std::unique_ptr<LightSensorClient> client = sensor.connect(0);
    ASSERT_NE(client, nullptr);
    EXPECT_TRUE(client->sensors().empty());
    EXPECT_TRUE(lightClaimants().isEmpty());
}

TEST_F(SensorProxyTest, GarbageOrSilenceGivesNoReading)
{
    // Each row spoils one part of an otherwise good proxy. A bad level or unit leaves the sensor
    // listed, while a presence flag of the wrong type or a claim that fails takes it off the list.
    const struct
    {
        const char* name;
        QVariant hasLight;
        QVariant unit;
        QVariant level;
        QString claimCode;
        bool listed;
    } cases[] = {
        { "presence as text", QStringLiteral("yes"), QStringLiteral("lux"), 10.0, {}, false },
        { "level as text", true, QStringLiteral("lux"), QStringLiteral("bright"), {}, true },
        { "unit as a number", true, 1, 10.0, {}, true },
        { "claim refused", true, QStringLiteral("lux"), 10.0,
            QStringLiteral("raise dbus.exceptions.DBusException('no', name='net.hadess.SensorProxy.Error')"),
            false },
        { "claim never answered", true, QStringLiteral("lux"), 10.0,
            QStringLiteral("import time; time.sleep(3)"), false },
    };
    const QString interface = QStringLiteral("net.hadess.SensorProxy");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(bus.startMock(proxy, proxyPath, interface)) << bus.error().toStdString();
        ASSERT_TRUE(
            bus.addProperty(proxy, proxyPath, interface, QStringLiteral("HasAmbientLight"), c.hasLight));
        ASSERT_TRUE(bus.addProperty(proxy, proxyPath, interface, QStringLiteral("LightLevelUnit"), c.unit));
        ASSERT_TRUE(bus.addProperty(proxy, proxyPath, interface, QStringLiteral("LightLevel"), c.level));
        ASSERT_TRUE(bus.addMethod(
            proxy, proxyPath, interface, QStringLiteral("ClaimLight"), QString(), QString(), c.claimCode));

        // The 200 ms limit is far below the three seconds the silent claim sleeps, so that case
        // ends by timeout and not by a late success.
        SensorProxyLightClient client(bus.connection(), 200ms);
        EXPECT_EQ(client.sensors().empty(), !c.listed);
        EXPECT_EQ(client.lux(proxy), std::nullopt);
        bus.stopMock(proxy);
    }
}

class LidTest : public SensorProxyTest
{
};

TEST_F(LidTest, ClosedOnlyWhenLogindSaysTrue)
{
    // An empty optional means the property is not added at all. The text "true" would convert to a
    // true bool in a QVariant, so expecting false there requires a check of the type, not only of
    // the value.
    const struct
    {
        const char* name;
        std::optional<QVariant> lidClosed;
        bool expected;
    } cases[] = {
        { "closed", QVariant(true), true },
        { "open", QVariant(false), false },
        { "no such property", std::nullopt, false },
        { "text", QVariant(QStringLiteral("true")), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(bus.startTemplate(QStringLiteral("logind"), logind)) << bus.error().toStdString();
        if (c.lidClosed) {
            ASSERT_TRUE(bus.addProperty(
                logind, logindPath, managerInterface, QStringLiteral("LidClosed"), *c.lidClosed));
        }
        LinuxLightSensor sensor(QString(), bus.connection(), 2s);
        EXPECT_EQ(sensor.lidClosed(), c.expected);
        bus.stopMock(logind);
    }
}

} // namespace
