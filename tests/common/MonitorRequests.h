#pragma once

#include "Platform/Simulated/SimulatedMonitor.h"

#include <QByteArray>
#include <cstdint>
#include <ostream>
#include <vector>

namespace Lumivane::Testing {

// One request a simulated monitor saw: the Set, Get or Capabilities request of one transaction.
struct MonitorRequest
{
    std::uint8_t source = 0;
    std::uint8_t opcode = 0;
    std::uint8_t code = 0;
    std::uint16_t value = 0;
    // When it arrived; not compared.
    Clock::Duration at {};

    friend bool operator==(const MonitorRequest& a, const MonitorRequest& b)
    {
        return a.source == b.source && a.opcode == b.opcode && a.code == b.code && a.value == b.value;
    }
    friend std::ostream& operator<<(std::ostream& out, const MonitorRequest& r)
    {
        return out << "{source " << int(r.source) << ", opcode " << int(r.opcode) << ", code " << int(r.code)
                   << ", value " << r.value << "}";
    }
};

// Every request in a monitor's log, each counted once although every request goes out twice.
inline std::vector<MonitorRequest> monitorRequests(const std::vector<SimulatedMonitor::LogEntry>& log)
{
    std::vector<MonitorRequest> found;
    QByteArray previous;
    for (const SimulatedMonitor::LogEntry& entry : log) {
        if (entry.kind != SimulatedMonitor::LogEntry::Kind::Write) {
            previous.clear();
            continue;
        }
        if (entry.bytes == previous) {
            previous.clear();
            continue;
        }
        previous = entry.bytes;
        const auto byte = [&](int i) -> std::uint8_t {
            return i < entry.bytes.size() ? std::uint8_t(entry.bytes[i]) : 0;
        };
        MonitorRequest request { entry.dataAddress, byte(1), byte(2), 0, entry.at };
        if (request.opcode == 0x03)
            request.value = std::uint16_t(byte(3) << 8 | byte(4));
        found.push_back(request);
    }
    return found;
}

} // namespace Lumivane::Testing
