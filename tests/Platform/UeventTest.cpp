/*
 * Checks the parser for kernel uevent datagrams: a well-formed backlight event must come back with
 * its fields, and malformed ones must give no event at all. The datagram helper builds the raw
 * form, an "action@path" header followed by KEY=value fields.
 */
#include "Platform/Linux/Uevent.h"

#include <gtest/gtest.h>

using namespace Lumivane;

namespace {

QByteArray datagram(std::initializer_list<const char*> fields)
{
    QByteArray bytes;
    for (const char* field : fields) {
        bytes += field;
        // Appended on its own, because adding a C string stops before its NUL. The last field is
        // terminated too.
        bytes += '\0';
    }
    return bytes;
}

TEST(Uevent, ReadsAKernelBacklightEvent)
{
    const std::optional<Uevent> event
        = Uevent::parse(datagram({ "change@/devices/pci0000:00/drm/card0/card0-eDP-1/intel_backlight",
            "ACTION=change", "DEVPATH=/devices/pci0000:00/drm/card0/card0-eDP-1/intel_backlight",
            "SUBSYSTEM=backlight", "SOURCE=sysfs", "SEQNUM=4711" }));
    ASSERT_TRUE(event);
    EXPECT_EQ(event->action, "change");
    EXPECT_EQ(event->subsystem, "backlight");
    // The name is the last part of DEVPATH, after the final slash.
    EXPECT_EQ(event->deviceName(), "intel_backlight");
    EXPECT_EQ(event->properties.value("SOURCE"), "sysfs");
}

TEST(Uevent, RefusesWhatIsNotAWellFormedKernelEvent)
{
    // Apart from the empty and bare-header rows, each row departs from a valid event in one point,
    // so a failure names the check that let it through.
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        { "empty", {} },
        { "udev's own format",
            datagram({ "libudev", "ACTION=change", "DEVPATH=/d/x", "SUBSYSTEM=backlight" }) },
        { "no @ in the header",
            datagram({ "change/d/x", "ACTION=change", "DEVPATH=/d/x", "SUBSYSTEM=backlight" }) },
        { "header disagrees",
            datagram({ "add@/d/x", "ACTION=change", "DEVPATH=/d/x", "SUBSYSTEM=backlight" }) },
        { "path disagrees",
            datagram({ "change@/d/y", "ACTION=change", "DEVPATH=/d/x", "SUBSYSTEM=backlight" }) },
        { "no subsystem", datagram({ "change@/d/x", "ACTION=change", "DEVPATH=/d/x" }) },
        { "field without =",
            datagram({ "change@/d/x", "ACTION=change", "DEVPATH=/d/x", "SUBSYSTEM=backlight", "garbage" }) },
        { "bare header", datagram({ "change@" }) },
    };
    for (const auto& c : cases)
        EXPECT_FALSE(Uevent::parse(c.bytes)) << c.name;
}

} // namespace
