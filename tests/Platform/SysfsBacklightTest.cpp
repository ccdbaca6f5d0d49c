/*
 * Checks how a laptop panel's brightness is read, set and watched, using a fake sysfs tree and a
 * mock logind on a private bus. A display number leads to a DRM connector and from there to a
 * backlight folder, where the level divided by the maximum is the answer. A set goes to the logind
 * session first; the file is written directly where logind or its method is absent, while a
 * refusal or a timeout leaves it alone. The tests tell these ways apart by the file's text and by
 * the calls the mock recorded.
 */
#include "Platform/Linux/SysfsBacklight.h"

#include "Platform/Linux/DrmDisplayID.h"
#include "Platform/Linux/UeventMonitor.h"
#include "SysfsTree.h"
#include "common/Login1Names.h"
#include "common/PrivateBus.h"

#include <gtest/gtest.h>

using namespace Lumivane;
using namespace Lumivane::Testing;
using namespace std::chrono_literals;

namespace {

const QString gpu = QStringLiteral("devices/pci0000:00/0000:00:02.0/drm/card0/");
const QString panelConnector = gpu + QStringLiteral("card0-eDP-1");
const QString externalConnector = gpu + QStringLiteral("card0-DP-1");
// These two numbers must match the connector_id files that buildLaptop writes.
constexpr std::uint32_t panelID = 77;
constexpr std::uint32_t externalID = 78;

using Lumivane::Testing::logind;
const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/auto");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");

// A laptop's tree: the panel on eDP with its own backlight, an external monitor on DP, and the firmware's
// backlight beside them.
void buildLaptop(const SysfsTree& tree, bool panelHasOwnBacklight = true)
{
    tree.write(panelConnector + QStringLiteral("/connector_id"), "77\n");
    tree.write(externalConnector + QStringLiteral("/connector_id"), "78\n");
    tree.link(QStringLiteral("class/drm/card0-eDP-1"), panelConnector);
    tree.link(QStringLiteral("class/drm/card0-DP-1"), externalConnector);
    // The card itself and the render node have no connector_id; they stand among the connectors as
    // entries the lookup has to pass over.
    tree.link(QStringLiteral("class/drm/card0"), gpu);
    tree.mkdir(QStringLiteral("class/drm/renderD128"));

    // Makes the device folder with its three attribute files, then the class link, named after the
    // last part of the device path. The values end in a newline, which the reader has to cope
    // with.
    const auto addBacklight = [&](const QString& device, const QByteArray& type, const QByteArray& level,
                                  const QByteArray& maximum) {
        tree.write(device + QStringLiteral("/type"), type + '\n');
        tree.write(device + QStringLiteral("/brightness"), level + '\n');
        tree.write(device + QStringLiteral("/max_brightness"), maximum + '\n');
        tree.link(QStringLiteral("class/backlight/") + QFileInfo(device).fileName(), device);
    };
    // The two devices give different levels, 480 / 960 = 0.5 and 5 / 20 = 0.25, so the brightness
    // read back tells which of them was picked.
    if (panelHasOwnBacklight)
        addBacklight(panelConnector + QStringLiteral("/intel_backlight"), "raw", "480", "960");
    addBacklight(QStringLiteral("devices/LNXSYSTM:00/LNXVIDEO:00/acpi_video0"), "firmware", "5", "20");
}

// Stands for a machine where no event socket could be opened.
std::unique_ptr<UeventMonitor> noMonitor()
{
    return nullptr;
}

// No bus at all: every logind call fails at once.
QDBusConnection noBus()
{
    // No connection was ever opened under this name, so Qt returns a disconnected one.
    return QDBusConnection(QStringLiteral("lumivane-no-bus"));
}

class SysfsBacklightTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(tree.isValid()); }

    SysfsBacklight backlight(
        QDBusConnection bus = noBus(), SysfsBacklight::MonitorFactory monitors = noMonitor)
    {
        return SysfsBacklight(tree.root(), std::move(bus), 2s, std::move(monitors));
    }

    SysfsTree tree;
};

TEST_F(SysfsBacklightTest, ThePanelsOwnBacklightComesFirst)
{
    buildLaptop(tree);
    SysfsBacklight panel = backlight();
    EXPECT_TRUE(panel.isAvailable());
    EXPECT_EQ(panel.canChangeBrightness(panelID), true);
    EXPECT_EQ(panel.brightness(panelID), 0.5f);
}

TEST_F(SysfsBacklightTest, WithoutItThePreferredTypeIsTaken)
{
    buildLaptop(tree, false);
    tree.write(QStringLiteral("devices/platform/vendor-laptop/backlight/vendor_bl/type"), "platform\n");
    tree.write(QStringLiteral("devices/platform/vendor-laptop/backlight/vendor_bl/brightness"), "1\n");
    tree.write(QStringLiteral("devices/platform/vendor-laptop/backlight/vendor_bl/max_brightness"), "4\n");
    tree.link(QStringLiteral("class/backlight/vendor_bl"),
        QStringLiteral("devices/platform/vendor-laptop/backlight/vendor_bl"));
    EXPECT_EQ(backlight().brightness(panelID), 0.25f); // acpi_video0, firmware: 5 of 20
}

TEST_F(SysfsBacklightTest, OnlyTheBuiltInPanelHasABacklight)
{
    buildLaptop(tree);
    // A backlight on the external connector belongs to that monitor and is never the panel's either.
    tree.write(externalConnector + QStringLiteral("/ddc_bl/brightness"), "10\n");
    tree.write(externalConnector + QStringLiteral("/ddc_bl/max_brightness"), "100\n");
    tree.link(QStringLiteral("class/backlight/ddc_bl"), externalConnector + QStringLiteral("/ddc_bl"));

    SysfsBacklight panel = backlight();
    // One number belongs to a real connector that is not built in, the other to no connector at
    // all. Both get a definite false from canChangeBrightness, but no level.
    for (const std::uint32_t displayID : { externalID, 12345u }) {
        EXPECT_EQ(panel.canChangeBrightness(displayID), false);
        EXPECT_EQ(panel.brightness(displayID), std::nullopt);
        EXPECT_FALSE(panel.setBrightness(displayID, 0.5f));
    }
    // Still with its newline: the refused set did not touch the monitor's own backlight file.
    EXPECT_EQ(tree.read(externalConnector + QStringLiteral("/ddc_bl/brightness")), "10\n");
}

TEST_F(SysfsBacklightTest, AConnectorWithoutItsIDIsKnownByItsNameHash)
{
    buildLaptop(tree);
    // With the file gone, the display number has to come from the connector's name, and the lookup
    // by number must arrive at the same value.
    QFile::remove(tree.path(panelConnector + QStringLiteral("/connector_id")));
    // Pinned: display numbers key saved state, so the hash must never change.
    EXPECT_EQ(drmDisplayID(tree.path(QStringLiteral("class/drm/card0-eDP-1"))), 993410737u);
    EXPECT_TRUE(isBuiltInConnector(QStringLiteral("card1-LVDS-1")));
    EXPECT_FALSE(isBuiltInConnector(QStringLiteral("card0-HDMI-A-1")));
    EXPECT_EQ(backlight().brightness(993410737u), 0.5f);
}

TEST_F(SysfsBacklightTest, MissingOrBrokenFilesNarrowTheAnswer)
{
    // level is the expected answer, nothing meaning that no level is given. The two attributes
    // fail differently: an unusable brightness gives no answer, while an unusable maximum moves on
    // to the firmware's device. A level above the maximum is passed on unclamped, 1200 / 960 =
    // 1.25.
    const struct
    {
        const char* name;
        QString file;
        std::optional<QByteArray> text; // nothing removes the file
        std::optional<float> level;
    } cases[] = {
        { "no level", QStringLiteral("brightness"), std::nullopt, std::nullopt },
        { "level not a number", QStringLiteral("brightness"), QByteArray("bright"), std::nullopt },
        { "no maximum", QStringLiteral("max_brightness"), std::nullopt, 0.25f },
        { "zero maximum", QStringLiteral("max_brightness"), QByteArray("0"), 0.25f },
        { "level above the maximum", QStringLiteral("brightness"), QByteArray("1200"), 1.25f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SysfsTree fresh;
        buildLaptop(fresh);
        const QString file = panelConnector + QStringLiteral("/intel_backlight/") + c.file;
        if (c.text)
            fresh.write(file, *c.text);
        else
            QFile::remove(fresh.path(file));
        // A broken maximum skips the panel's own device for the firmware one (5 of 20).
        EXPECT_EQ(SysfsBacklight(fresh.root(), noBus(), 2s, noMonitor).brightness(panelID), c.level);
    }

    SysfsTree empty;
    SysfsBacklight nothing(empty.root(), noBus(), 2s, noMonitor);
    EXPECT_FALSE(nothing.isAvailable());
    EXPECT_EQ(nothing.brightness(panelID), std::nullopt);
}

TEST_F(SysfsBacklightTest, WithoutLogindTheFileIsWritten)
{
    buildLaptop(tree);
    SysfsBacklight panel = backlight();
    EXPECT_TRUE(panel.setBrightness(panelID, 0.25f));
    // 0.25 * 960 = 240, written without a newline. The next level, 0.0005 * 960 = 0.48, ends up as
    // 0.
    EXPECT_EQ(tree.read(panelConnector + QStringLiteral("/intel_backlight/brightness")), "240");
    EXPECT_TRUE(panel.setBrightness(panelID, 0.0005f));
    EXPECT_EQ(tree.read(panelConnector + QStringLiteral("/intel_backlight/brightness")), "0");

    // Nothing to write to: a failure, not a crash.
    QFile::remove(tree.path(panelConnector + QStringLiteral("/intel_backlight/brightness")));
    EXPECT_FALSE(panel.setBrightness(panelID, 0.5f));
}

TEST_F(SysfsBacklightTest, ChangeEventsOfTheRegisteredPanelBecomeNotices)
{
    buildLaptop(tree);
    // Borrowed from the factory below so that the test can emit events itself. The backlight
    // object owns the monitor, so the pointer is good only while panel lives and keeps it.
    UeventMonitor* monitor = nullptr;
    SysfsBacklight panel = backlight(noBus(), [&monitor] {
        auto made = std::make_unique<UeventMonitor>();
        monitor = made.get();
        return made;
    });

    std::vector<std::pair<std::uint32_t, QVariantMap>> notices;
    EXPECT_FALSE(panel.registerForChanges(externalID, [](std::uint32_t, const QVariantMap&) {}));
    ASSERT_TRUE(
        panel.registerForChanges(panelID, [&notices](std::uint32_t displayID, const QVariantMap& details) {
            notices.emplace_back(displayID, details);
        }));
    ASSERT_NE(monitor, nullptr);

    // The device path starts at /devices, as the kernel reports it, without the root of the
    // temporary tree.
    const auto event = [](const QByteArray& action, const QByteArray& subsystem, const QByteArray& device) {
        Uevent made;
        made.action = action;
        made.subsystem = subsystem;
        made.devicePath = "/devices/pci0000:00/0000:00:02.0/drm/card0/card0-eDP-1/" + device;
        return made;
    };
    tree.write(panelConnector + QStringLiteral("/intel_backlight/brightness"), "240\n");
    // No event loop runs here, so the notice has to arrive during the emit. This event counts; the
    // next three each differ from it in one field, the device, the action or the subsystem, and
    // must be ignored.
    Q_EMIT monitor->eventReceived(event("change", "backlight", "intel_backlight"));
    Q_EMIT monitor->eventReceived(event("change", "backlight", "acpi_video0"));
    Q_EMIT monitor->eventReceived(event("add", "backlight", "intel_backlight"));
    Q_EMIT monitor->eventReceived(event("change", "leds", "intel_backlight"));
    // A level that cannot be read still tells of a change, without a value.
    tree.write(panelConnector + QStringLiteral("/intel_backlight/brightness"), "?\n");
    Q_EMIT monitor->eventReceived(event("change", "backlight", "intel_backlight"));

    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].first, panelID);
    EXPECT_DOUBLE_EQ(notices[0].second.value(QStringLiteral("value")).toDouble(), 0.25);
    EXPECT_FALSE(notices[1].second.contains(QStringLiteral("value")));

    // The event sent next would have made a notice before, so an unchanged count shows that the
    // callback is gone. The monitor itself must still exist for that emit.
    panel.unregisterForChanges(panelID);
    Q_EMIT monitor->eventReceived(event("change", "backlight", "intel_backlight"));
    EXPECT_EQ(notices.size(), 2u);
}

TEST_F(SysfsBacklightTest, WithoutAnEventSocketThereAreNoNotices)
{
    buildLaptop(tree);
    SysfsBacklight panel = backlight();
    EXPECT_FALSE(panel.hasChangeNotices());
    EXPECT_FALSE(panel.registerForChanges(panelID, [](std::uint32_t, const QVariantMap&) {}));
}

class LogindBacklightTest : public SysfsBacklightTest
{
protected:
    void SetUp() override
    {
        SysfsBacklightTest::SetUp();
        // Skipping in SetUp keeps the test body from running, so a machine without the mock's
        // tools reports a skip and not a failure.
        if (const QString missing = PrivateBus::missingTools(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        ASSERT_TRUE(bus.start()) << bus.error().toStdString();
        buildLaptop(tree);
    }

    // logind with the caller's session, in the foreground or not, whose SetBrightness runs code; a
    // logind too old to have SetBrightness without it.
    void startLogind(const QString& setBrightnessCode = {}, bool active = true, bool hasSetBrightness = true)
    {
        ASSERT_TRUE(bus.startTemplate(QStringLiteral("logind"), logind)) << bus.error().toStdString();
        // The session is named auto so that its object sits at sessionPath, where the backlight
        // code looks for it.
        const QDBusMessage session
            = bus.mockCall(logind, QStringLiteral("/org/freedesktop/login1"), QStringLiteral("AddSession"),
                { QStringLiteral("auto"), QStringLiteral("seat0"), 1000u, QStringLiteral("user"), active });
        ASSERT_EQ(session.type(), QDBusMessage::ReplyMessage) << session.errorMessage().toStdString();
        if (hasSetBrightness) {
            // The signature ssu stands for two strings and an unsigned 32-bit number: the
            // subsystem, the device name and the raw level.
            ASSERT_TRUE(bus.addMethod(logind, sessionPath, sessionInterface, QStringLiteral("SetBrightness"),
                QStringLiteral("ssu"), QString(), setBrightnessCode));
        }
    }

    std::vector<QVariantList> setCalls() const
    {
        return bus.methodCalls(logind, sessionPath, QStringLiteral("SetBrightness"));
    }

    // The newline in the result matters: buildLaptop writes "480\n", while a direct write by the
    // backlight code leaves bare digits.
    QByteArray panelFile() const
    {
        return tree.read(panelConnector + QStringLiteral("/intel_backlight/brightness"));
    }

    PrivateBus bus;
};

TEST_F(LogindBacklightTest, LevelsAreSetThroughTheSession)
{
    startLogind();
    SysfsBacklight panel = backlight(bus.connection());
    // 0.125 * 960 = 120, the raw level expected in the call. The mock records the call but writes
    // no file.
    EXPECT_TRUE(panel.setBrightness(panelID, 0.125f));
    const std::vector<QVariantList> calls = setCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(
        calls[0], (QVariantList { QStringLiteral("backlight"), QStringLiteral("intel_backlight"), 120u }));
    // logind writes the file; we did not.
    EXPECT_EQ(panelFile(), "480\n");
}

TEST_F(LogindBacklightTest, ARefusalOrAHungServiceIsAFailure)
{
    // A session in the background must never reach the panel of the user at the machine, and after a
    // timeout logind may still write: the file is left alone either way.
    const QString refusal
        = QStringLiteral("raise dbus.exceptions.DBusException('Session is not in foreground, "
                         "refusing.', name='org.freedesktop.login1.NotInControl')");
    const QString hang = QStringLiteral("import time; time.sleep(3)");
    for (const QString& code : { refusal, hang }) {
        SCOPED_TRACE(code.toStdString());
        // The hanging service has an active session, so the timeout is the sole reason for failure
        // there; the refusing one has its session in the background. The hang lasts 3 s, well
        // beyond the 200 ms allowed below.
        startLogind(code, code == hang);
        SysfsBacklight panel(tree.root(), bus.connection(), 200ms, noMonitor);
        EXPECT_FALSE(panel.setBrightness(panelID, 0.75f));
        // Exactly one call: a failed set is not tried again.
        EXPECT_EQ(setCalls().size(), 1u);
        EXPECT_EQ(panelFile(), "480\n");
        // Frees the bus name so that the next round can start a mock with other code.
        bus.stopMock(logind);
    }
}

TEST_F(LogindBacklightTest, WithoutLogindOrItsMethodTheFileIsWritten)
{
    for (const bool hasLogind : { false, true }) {
        SCOPED_TRACE(hasLogind ? "logind without SetBrightness" : "no logind");
        if (hasLogind)
            startLogind({}, true, false);
        // Here the bus works, unlike noBus, but in the first round nobody owns logind's name, and
        // in the second the session lacks the method. Both must lead to the direct write, 0.75 *
        // 960 = 720.
        SysfsBacklight panel = backlight(bus.connection());
        EXPECT_EQ(panel.canChangeBrightness(panelID), true);
        EXPECT_TRUE(panel.setBrightness(panelID, 0.75f));
        EXPECT_EQ(panelFile(), "720");
        if (hasLogind)
            bus.stopMock(logind);
        // Without this, the 720 left by the first round would let the second pass even if it wrote
        // nothing.
        tree.write(panelConnector + QStringLiteral("/intel_backlight/brightness"), "480\n");
    }
}

TEST_F(LogindBacklightTest, WithoutASessionOfOursNothingIsSet)
{
    // logind answers a caller without a session as if its session object were not there.
    startLogind(QStringLiteral("raise dbus.exceptions.DBusException('Unknown object', "
                               "name='org.freedesktop.DBus.Error.UnknownObject')"));
    // An unknown object must not be taken for a missing method: logind is running and has
    // answered, so there is no direct write as in the test before.
    EXPECT_FALSE(backlight(bus.connection()).setBrightness(panelID, 0.75f));
    EXPECT_EQ(panelFile(), "480\n");
}

TEST_F(LogindBacklightTest, OnlyASessionInTheForegroundCanChangeTheLevel)
{
    // The file is writable here too: logind's answer is what counts while it runs.
    for (const bool active : { true, false }) {
        SCOPED_TRACE(active ? "foreground" : "background");
        startLogind({}, active);
        // No level is set here; the answer has to follow the session's active state alone.
        EXPECT_EQ(backlight(bus.connection()).canChangeBrightness(panelID), active);
        bus.stopMock(logind);
    }
}

} // namespace
