#pragma once

#include "DDC.h"
#include "DDCRoute.h"
#include "Platform/I2CLink.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstdint>

namespace Lumivane {

// One I2C link to one monitor. The session calls it from its own executor thread, so implementations
// are safe to use from any thread.
class DisplayTransport
{
public:
    virtual ~DisplayTransport() = default;

    // A stable identifier of the link.
    virtual QString id() const = 0;
    // The bus the link reaches, which two links to the same adapter share; the id unless a link knows
    // better.
    virtual QString busID() const { return id(); }
    virtual DDCRoute route() const = 0;

    // One I2C write of the bytes at the data address; 0 on success, else the platform's status.
    virtual std::int32_t write(const QByteArray& bytes, std::uint8_t dataAddress) = 0;
    // One I2C read of count bytes; 0 on success, else the platform's status.
    virtual I2CReadResult read(int count) = 0;

    // A write at the host's source address, as every DDC/CI request but LG's input switch is sent.
    std::int32_t write(const QByteArray& bytes) { return write(bytes, DDC::sourceAddress); }

    // Keeps other processes off the bus for a whole transaction. False when the bus stayed busy for
    // the whole wait; the caller then goes ahead unguarded.
    virtual bool lockBus(std::chrono::milliseconds /*wait*/) { return true; }
    virtual void unlockBus() { }
};

} // namespace Lumivane
