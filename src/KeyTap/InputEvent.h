#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace Lumivane {

// One event of an input device, as the kernel's event devices carry it (type, code and value of
// linux/input.h); the time stamp is left to whoever receives it.
struct InputEvent
{
    std::uint16_t type = 0;
    std::uint16_t code = 0;
    std::int32_t value = 0;

    friend constexpr bool operator==(const InputEvent&, const InputEvent&) = default;
};

// Reading and writing the kernel's `struct input_event` records on a file descriptor, shared by the event
// devices, uinput and the pipes that stand in for them.
namespace InputEventIO {

enum class ReadStatus
{
    // Events were appended (possibly none when the read was cut short by a signal).
    read,
    // Nothing to read now.
    empty,
    // The device went away or the descriptor failed.
    gone,
};

// Reads every whole record available without blocking and appends it to `out`.
ReadStatus readAvailable(int fd, std::vector<InputEvent>& out);
// Writes all the events as one write; false unless every record was written.
bool write(int fd, std::span<const InputEvent> events);

} // namespace InputEventIO

} // namespace Lumivane
