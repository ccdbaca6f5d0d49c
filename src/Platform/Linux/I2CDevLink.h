#pragma once

#include "Clock.h"
#include "I2CLink.h"
#include "UniqueFd.h"

#include <mutex>

namespace Lumivane {

// One monitor's DDC/CI bus through the kernel's i2c-dev driver (<root>/dev/i2c-N).
//
// Every write and read opens the adapter afresh, so that a link never holds on to the node of an adapter
// that went away with its connector (only a held bus lock keeps a descriptor). The kernel hands N to the
// next adapter that registers, so after each open the connector must still name adapter N; an open
// descriptor keeps its adapter registered, so that answer cannot change under the call. The monitor is
// only ever addressed at 0x37: any other chip address, and with it the EDID EEPROM at 0x50, is refused
// before anything is opened. Statuses are errno values, passed up unchanged, and the link's own ones
// below zero.
class I2CDevLink final : public I2CLink
{
public:
    static constexpr std::uint32_t ddcChipAddress = 0x37;
    // The i2c-dev driver is not loaded.
    static constexpr std::int32_t driverMissing = -1;
    // i2c-dev is loaded but the adapter's node is not there: the adapter went away with its connector,
    // or udev has not made the node yet.
    static constexpr std::int32_t adapterGone = -2;
    // The node now belongs to another adapter than the connector's: nothing was sent.
    static constexpr std::int32_t adapterReplaced = -3;
    // The status of a call at any chip address other than 0x37 (EINVAL).
    static constexpr std::int32_t refusedAddress = 22;

    // id: the connector's sysfs path under root, checked on every open; adapter: N of the connector's
    // i2c-N adapter. The clock paces the bus-lock retries.
    I2CDevLink(QString id, const QString& root, int adapter, Clock& clock);
    ~I2CDevLink() override;

    QString id() const override;
    // Two links to the same adapter node share the bus.
    QString busID() const override;
    QString devicePath() const;

    std::int32_t write(std::uint32_t chipAddress, std::uint8_t dataAddress, const QByteArray& bytes) override;
    I2CReadResult read(std::uint32_t chipAddress, int count) override;

    // An exclusive flock on the adapter node, which other DDC/CI tools take too; tried until the wait
    // has passed.
    bool lockBus(std::chrono::milliseconds wait) override;
    void unlockBus() override;

private:
    struct Opened
    {
        UniqueFd fd;
        std::int32_t status = 0;
    };
    Opened openDevice() const;
    Opened openAddressed() const;

    const QString m_id;
    const QString m_root;
    const int m_adapter;
    const QByteArray m_devicePath;
    Clock& m_clock;

    std::mutex m_lockMutex;
    UniqueFd m_lockFd;
};

} // namespace Lumivane
