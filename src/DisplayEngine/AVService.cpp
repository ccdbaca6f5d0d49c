/*
 * Lists the monitor services a directory offers and probes them with variants of one DDC/CI
 * request. The directory supplies availability and entries, externalServices() keeps the entries
 * that have a link and gives each its route, and sweepGet() writes to and reads from those links,
 * returning a text report. No state is kept between calls.
 */
#include "AVService.h"

#include "DDC.h"
#include "Platform/AVServiceDirectory.h"
#include "Platform/Clock.h"
#include "Platform/I2CLink.h"

#include <chrono>

namespace Lumivane::AVService {

using namespace std::chrono_literals;

namespace {

// Pads to two digits, so 5 reads "05" and the columns of a dump line up.
QString hexByte(std::uint8_t byte)
{
    return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

QString hexBytes(const QByteArray& bytes)
{
    QStringList parts;
    parts.reserve(bytes.size());
    for (const char byte : bytes)
        parts.append(hexByte(static_cast<std::uint8_t>(byte)));
    return parts.join(QLatin1Char(' '));
}

// "AC" and "FD" are the checksums for code 0x10 (0xBC ^ 0x10 and 0xED ^ 0x10). They serve as
// labels of the two variants for other codes too, although the byte sent then differs: 0xAE or
// 0xFF for code 0x12.
QString sweepLine(
    bool lead51, bool checksumAC, int writes, std::uint8_t readAddress, const I2CReadResult& read)
{
    const QString line = QStringLiteral("  lead51=%1 cks=%2 writes=%3 readOff=%4: ")
                             .arg(lead51 ? QLatin1String("y") : QLatin1String("n"),
                                 checksumAC ? QLatin1String("AC") : QLatin1String("FD"),
                                 QString::number(writes), hexByte(readAddress));
    if (read.status != 0)
        return line + QStringLiteral("read failed %1").arg(read.status);
    return line + hexBytes(read.bytes);
}

} // namespace

bool isAvailable(const AVServiceDirectory& directory)
{
    return directory.isAvailable();
}

QString isAvailableDescription(const AVServiceDirectory& directory)
{
    if (directory.isAvailable())
        return QStringLiteral("available");
    return QStringLiteral("UNAVAILABLE: the i2c-dev driver is not loaded, so monitors cannot be reached over "
                          "DDC/CI. Only software dimming will work until it is loaded.");
}

bool isAppleSilicon(const AVServiceDirectory& directory)
{
    // Answers from canReachMonitorBuses() alone; this function looks at no processor.
    return directory.canReachMonitorBuses();
}

bool hasHDMIBridge(const AVServiceDirectory& directory)
{
    return directory.hasHDMIBridge();
}

std::vector<ExternalService> externalServices(const AVServiceDirectory& directory)
{
    if (!directory.isAvailable())
        return {};
    std::vector<ExternalService> services;
    for (const AVServiceEntry& entry : directory.externalServices()) {
        // Entries without a link are dropped here because sweepGet() dereferences the link without
        // a check of its own.
        if (!entry.link)
            continue;
        services.push_back({ entry.registryPath, entry.link, route(entry) });
    }
    return services;
}

DDCRoute route(const AVServiceEntry& entry)
{
    return DDCRoute(entry.parentProviderClass);
}

QStringList sweepGet(const AVServiceDirectory& directory, Clock& clock, std::uint8_t code)
{
    // Checked here although externalServices() checks too: that one would give an empty list, and
    // the report would not say why.
    if (!directory.isAvailable())
        return { QStringLiteral("i2c-dev unavailable") };

    QStringList lines;
    for (const ExternalService& service : externalServices(directory)) {
        I2CLink& link = *service.service;
        const std::uint32_t chip = service.route.chipAddress();
        lines.append(QStringLiteral("service ") + service.registryPath + QStringLiteral("  route ")
            + service.route.rawValue());
        // The EDID EEPROM at 0x50 is never touched over I2C here: the kernel reads it for us.
        lines.append(QStringLiteral("  EDID @0x50: not read over I2C here"));

        // One guard covers the service's whole sweep and goes before the next service starts. The
        // four loops make 16 tries, and their pauses alone add up to 1.84 s: 110 ms a try, plus 10
        // ms for each of the 8 that write twice.
        const I2CBusGuard guard(link, 1s);
        for (const bool lead51 : { false, true }) {
            for (const bool checksumAC : { true, false }) {
                for (const int writes : { 1, 2 }) {
                    for (const std::uint8_t readAddress : { std::uint8_t(0x51), std::uint8_t(0x00) }) {
                        // FD leaves the source address out of the checksum.
                        const std::uint8_t check = (checksumAC ? 0xBC : 0xED) ^ code;
                        // The checksum is the XOR of the bytes before it, starting with the
                        // display's address: 0x6E ^ 0x51 ^ 0x82 ^ 0x01 is 0xBC, and the same
                        // without 0x51 is 0xED. The code is mixed in last. It does not depend on
                        // lead51, which only decides whether the source address also opens the
                        // frame.
                        QByteArray frame;
                        if (lead51)
                            frame.append(static_cast<char>(DDC::sourceAddress));
                        frame.append(static_cast<char>(0x82));
                        frame.append(static_cast<char>(0x01));
                        frame.append(static_cast<char>(code));
                        frame.append(static_cast<char>(check));
                        for (int i = 0; i < writes; ++i) {
                            if (i > 0)
                                clock.sleepFor(10ms);
                            link.write(chip, DDC::sourceAddress, frame);
                        }
                        // The monitor needs time to prepare its reply before the read; the longer
                        // pause after the read keeps the next try apart from this one.
                        clock.sleepFor(50ms);
                        // An i2c-dev read carries no data address; both read variants read the same way.
                        const I2CReadResult read = link.read(chip, 11);
                        lines.append(sweepLine(lead51, checksumAC, writes, readAddress, read));
                        clock.sleepFor(60ms);
                    }
                }
            }
        }
    }
    return lines;
}

} // namespace Lumivane::AVService
