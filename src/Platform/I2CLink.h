#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstdint>

namespace Lumivane {

struct I2CReadResult
{
    std::int32_t status = 0;
    QByteArray bytes;
};

// One monitor's DDC/CI bus. Statuses are 0 on success and a non-zero platform status otherwise, passed
// up unchanged. Implementations are safe to call from any thread.
class I2CLink
{
public:
    virtual ~I2CLink() = default;

    // A stable identifier of the link (the connector's sysfs path on Linux).
    virtual QString id() const = 0;
    // The bus the link reaches, which two links to the same adapter share; the id unless a link knows
    // better.
    virtual QString busID() const { return id(); }

    // One I2C write to the device at chipAddress: the data address byte followed by the bytes.
    virtual std::int32_t write(std::uint32_t chipAddress, std::uint8_t dataAddress, const QByteArray& bytes)
        = 0;
    // One I2C read of count bytes from the device at chipAddress.
    virtual I2CReadResult read(std::uint32_t chipAddress, int count) = 0;

    // Exclusive use of the bus across a whole transaction, so that other DDC/CI tools on the same bus
    // do not interleave with us. Returns false when the bus stayed busy for the whole wait; the
    // transaction then goes ahead unguarded, as other tools do.
    virtual bool lockBus(std::chrono::milliseconds /*wait*/) { return true; }
    virtual void unlockBus() { }
};

// Holds a link's bus lock for its lifetime.
class I2CBusGuard
{
public:
    I2CBusGuard(I2CLink& link, std::chrono::milliseconds wait)
        : m_link(link)
        , m_locked(link.lockBus(wait))
    { }
    ~I2CBusGuard()
    {
        if (m_locked)
            m_link.unlockBus();
    }
    I2CBusGuard(const I2CBusGuard&) = delete;
    I2CBusGuard& operator=(const I2CBusGuard&) = delete;

    bool locked() const { return m_locked; }

private:
    I2CLink& m_link;
    bool m_locked;
};

} // namespace Lumivane
