#pragma once

#include "Platform/I2CLink.h"

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <vector>

namespace Lumivane::Testing {

// Stands in for the kernel's i2c-dev driver inside this test program, so that the real link's open,
// I2C_SLAVE ioctl, read, write, flock and close run as they do against /dev/i2c-N.
//
// This program's own open(), ioctl(), read(), write() and close() are replaced (hidden symbols: shared
// libraries keep theirs). A descriptor opened on a served node, which the test makes as a regular file,
// is an adapter: ioctl(I2C_SLAVE) sets the chip address, and each write() and read() is one I2C message
// to the responder at that address. Every other path and descriptor goes to the C library untouched;
// flock() always does, so the bus lock is the real one on the node's file.
class FakeI2CDev
{
public:
    struct Stats
    {
        int opens = 0;
        int closes = 0;
        // Every chip address set with I2C_SLAVE or I2C_SLAVE_FORCE, in order.
        std::vector<std::uint32_t> chipAddresses;
        int writes = 0;
        int reads = 0;
        // Messages sent while no descriptor held the node's flock.
        int unlockedMessages = 0;
        // Messages on a descriptor whose chip address was never set.
        int unaddressedMessages = 0;
    };

    // Serves path, a regular file, as an adapter whose chips are answered by responder.
    static void serve(const QByteArray& path, std::shared_ptr<I2CLink> responder);
    // Forgets every served node and its figures; descriptors still open become plain files.
    static void reset();
    static Stats stats(const QByteArray& path);
};

} // namespace Lumivane::Testing
