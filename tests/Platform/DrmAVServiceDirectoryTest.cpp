/*
 * Checks which display connectors are offered as monitor links, using a temporary copy of the
 * kernel's sysfs layout. SysfsFixture builds the connectors, and each test then points a directory
 * object at its root and reads the services back. A connector is listed when it is connected,
 * external and has an adapter named i2c-N, and nothing is listed unless the i2c-dev class exists.
 * The tree may change after the directory object is made, because the listing is read again on
 * each call.
 */
#include "Platform/Linux/DrmAVServiceDirectory.h"

#include "Platform/Linux/I2CDevLink.h"
#include "Platform/Simulated/VirtualClock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Lumivane;

namespace {

// A /sys tree laid out as the kernel does it: connectors live under their PCI device and appear in
// /sys/class/drm as symbolic links; a "ddc" link points at the adapter's device directory.
class SysfsFixture
{
public:
    enum class Adapter
    {
        // Where the adapter is found: nowhere, through a "ddc" link to a directory beside "drm",
        // or as a directory inside the connector's own.
        None,
        DDCLink,
        AuxChild,
    };

    SysfsFixture()
    {
        // A constructor cannot use ASSERT, which returns from the function, so a failure here is
        // recorded and the setup goes on.
        EXPECT_TRUE(m_dir.isValid());
        mkdir("sys/class/drm");
        mkdir(QString::fromLatin1(pciDevice) + "/drm/card0");
        mkdir(QString::fromLatin1(pciDevice) + "/drm/card1");
        // Entries that are no connectors.
        symlink("../../devices/pci0000:00/0000:00:02.0/drm/card0", "sys/class/drm/card0");
        writeFile("sys/class/drm/version", "drm 1.1.0 20060810\n");
    }

    QString root() const { return m_dir.path(); }
    QString path(const QString& relative) const { return QDir(m_dir.path()).filePath(relative); }

    void addConnector(
        const QString& name, const char* status, Adapter adapter, const QString& adapterName = {})
    {
        // "card1-HDMI-A-2" gives "card1", so the connector's directory becomes
        // drm/card1/card1-HDMI-A-2 under the PCI device.
        const QString card = name.section(QLatin1Char('-'), 0, 0);
        const QString device = QString::fromLatin1(pciDevice) + "/drm/" + card + "/" + name;
        mkdir(device);
        writeFile(device + "/status", QByteArray(status) + "\n");
        if (adapter == Adapter::DDCLink) {
            mkdir(QString::fromLatin1(pciDevice) + "/" + adapterName);
            // The target is resolved from the connector's directory: three steps up lead past the
            // connector, its card and "drm" to the PCI device, where the adapter was just made.
            symlink("../../../" + adapterName, device + "/ddc");
        } else if (adapter == Adapter::AuxChild) {
            mkdir(device + "/" + adapterName);
        }
        symlink("../../devices/pci0000:00/0000:00:02.0/drm/" + card + "/" + name, "sys/class/drm/" + name);
    }

    // An empty directory is enough, as its presence alone is what the tests vary.
    void loadI2CDev() { mkdir("sys/class/i2c-dev"); }

    void mkdir(const QString& relative) const { ASSERT_TRUE(QDir(m_dir.path()).mkpath(relative)); }
    void writeFile(const QString& relative, const QByteArray& contents) const
    {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    // The target is stored as given and resolved from the link's own directory, while `relative`
    // is a place below the fixture's root.
    void symlink(const QString& target, const QString& relative) const
    {
        ASSERT_EQ(
            ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path(relative)).constData()),
            0)
            << relative.toStdString();
    }

private:
    static constexpr const char* pciDevice = "sys/devices/pci0000:00/0000:00:02.0";
    QTemporaryDir m_dir;
};

using Adapter = SysfsFixture::Adapter;

class DrmAVServiceDirectoryTest : public testing::Test
{
protected:
    VirtualClock clock;
    SysfsFixture sysfs;
};

TEST_F(DrmAVServiceDirectoryTest, ListsConnectedExternalConnectorsWithAnAdapter)
{
    sysfs.loadI2CDev();
    // Of these eleven connectors three are to be listed. The others fall out for being
    // disconnected or of unknown status, for being built-in panels (eDP, LVDS, DSI), for having no
    // adapter, or for an adapter name that is not "i2c-" and a number.
    sysfs.addConnector("card0-DP-1", "connected", Adapter::DDCLink, "i2c-3");
    sysfs.addConnector("card0-DP-2", "connected", Adapter::AuxChild, "i2c-7");
    sysfs.addConnector("card0-HDMI-A-1", "disconnected", Adapter::DDCLink, "i2c-4");
    sysfs.addConnector("card0-DP-3", "unknown", Adapter::AuxChild, "i2c-8");
    sysfs.addConnector("card0-eDP-1", "connected", Adapter::AuxChild, "i2c-2");
    sysfs.addConnector("card0-LVDS-1", "connected", Adapter::DDCLink, "i2c-1");
    sysfs.addConnector("card0-DSI-1", "connected", Adapter::DDCLink, "i2c-0");
    sysfs.addConnector("card1-DVI-D-1", "connected", Adapter::None);
    sysfs.addConnector("card1-HDMI-A-2", "connected", Adapter::DDCLink, "i2c-10");
    // Only i2c-N adapters count.
    sysfs.addConnector("card1-VGA-1", "connected", Adapter::DDCLink, "spi-1");
    sysfs.addConnector("card1-DP-4", "connected", Adapter::AuxChild, "i2c-bus");

    DrmAVServiceDirectory directory(clock, sysfs.root());
    EXPECT_TRUE(directory.isAvailable());
    EXPECT_TRUE(directory.canReachMonitorBuses());
    EXPECT_FALSE(directory.hasHDMIBridge());

    struct Expected
    {
        const char* connector;
        const char* device;
    };
    // Compared by position, so the order of the result is part of what is checked.
    const std::vector<Expected> expected = {
        { "card0-DP-1", "dev/i2c-3" },
        { "card0-DP-2", "dev/i2c-7" },
        { "card1-HDMI-A-2", "dev/i2c-10" },
    };
    const auto services = directory.externalServices();
    // Has to stop the test on a mismatch, since the loop below indexes the services by the
    // expected count.
    ASSERT_EQ(services.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].connector);
        // The path under sys/class/drm is expected, not the device directory its link leads to; it
        // also serves as the link's id.
        const QString registryPath = sysfs.path(QStringLiteral("sys/class/drm/") + expected[i].connector);
        EXPECT_EQ(services[i].registryPath, registryPath);
        EXPECT_FALSE(services[i].parentProviderClass.has_value());
        ASSERT_NE(services[i].link, nullptr);
        EXPECT_EQ(services[i].link->id(), registryPath);
        const auto* link = dynamic_cast<const I2CDevLink*>(services[i].link.get());
        ASSERT_NE(link, nullptr);
        // The device path lies below the given root, not in the machine's own /dev. No such node
        // exists here, so listing does not depend on one.
        EXPECT_EQ(link->devicePath(), sysfs.path(expected[i].device));
    }

    // Read afresh on every call.
    sysfs.writeFile("sys/class/drm/card0-DP-1/status", "disconnected\n");
    EXPECT_EQ(directory.externalServices().size(), 2u);
}

TEST_F(DrmAVServiceDirectoryTest, WithoutI2CDevNothingIsAvailable)
{
    // This connector would be listed if i2c-dev were present, so the missing class directory alone
    // decides the result.
    sysfs.addConnector("card0-DP-1", "connected", Adapter::DDCLink, "i2c-3");
    DrmAVServiceDirectory directory(clock, sysfs.root());
    EXPECT_FALSE(directory.isAvailable());
    EXPECT_FALSE(directory.canReachMonitorBuses());
    EXPECT_TRUE(directory.externalServices().empty());
}

TEST_F(DrmAVServiceDirectoryTest, AMissingTreeGivesNothing)
{
    DrmAVServiceDirectory directory(clock, sysfs.path("nowhere"));
    EXPECT_FALSE(directory.isAvailable());
    EXPECT_TRUE(directory.externalServices().empty());
}

TEST_F(DrmAVServiceDirectoryTest, LinksOfAnAdapterWithoutNodeSayTheAdapterIsGone)
{
    // i2c-dev is loaded but udev has not made the node yet.
    sysfs.loadI2CDev();
    sysfs.addConnector("card0-DP-1", "connected", Adapter::DDCLink, "i2c-3");
    DrmAVServiceDirectory directory(clock, sysfs.root());
    const auto services = directory.externalServices();
    ASSERT_EQ(services.size(), 1u);
    // The link is handed out although dev/i2c-3 does not exist, and the absence shows only when it
    // is used. Writing and reading report the same status, and the failed read brings no bytes.
    EXPECT_EQ(
        services[0].link->write(0x37, 0x51, QByteArray("\x82\x01\x10\xAC", 4)), I2CDevLink::adapterGone);
    const I2CReadResult read = services[0].link->read(0x37, 11);
    EXPECT_EQ(read.status, I2CDevLink::adapterGone);
    EXPECT_TRUE(read.bytes.isEmpty());
}

} // namespace
