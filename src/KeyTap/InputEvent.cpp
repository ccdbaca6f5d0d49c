/*
 * Converts between the program's events and the kernel's input_event records on a descriptor.
 * Reading drains it in batches and drops the time stamps; writing builds one buffer with zeroed
 * time stamps. Both repeat a call that a signal cut off.
 */
#include "InputEvent.h"

#include <array>
#include <cerrno>
#include <linux/input.h>
#include <unistd.h>

namespace Lumivane::InputEventIO {

ReadStatus readAvailable(int fd, std::vector<InputEvent>& out)
{
    std::array<input_event, 64> records {};
    bool any = false;
    for (;;) {
        const ssize_t got = ::read(fd, records.data(), sizeof(records));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN)
                return any ? ReadStatus::read : ReadStatus::empty;
            // Events from earlier passes may already be in `out`, so a caller handles those before
            // it acts on this status.
            return ReadStatus::gone;
        }
        if (got == 0)
            return ReadStatus::gone;
        // Event devices and our pipes hand out whole records only.
        const auto count = static_cast<std::size_t>(got) / sizeof(input_event);
        for (std::size_t i = 0; i < count; ++i)
            out.push_back({ records[i].type, records[i].code, records[i].value });
        any = true;
        // A partly filled buffer means the queue was drained; after exactly 64 records the loop
        // reads again, which on a blocking descriptor could wait.
        if (static_cast<std::size_t>(got) < sizeof(records))
            return ReadStatus::read;
    }
}

bool write(int fd, std::span<const InputEvent> events)
{
    std::vector<input_event> records(events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        records[i].type = events[i].type;
        records[i].code = events[i].code;
        records[i].value = events[i].value;
    }
    const auto size = records.size() * sizeof(input_event);
    ssize_t written = 0;
    do {
        written = ::write(fd, records.data(), size);
    } while (written < 0 && errno == EINTR);
    return written >= 0 && static_cast<std::size_t>(written) == size;
}

} // namespace Lumivane::InputEventIO
