#pragma once

#include "MediaKey.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>

namespace Lumivane::KeyHelperProtocol {

// The program and its key helper speak in records of this size, one record per datagram of a
// SOCK_SEQPACKET socket pair; anything else on the socket is ignored.
constexpr std::size_t recordSize = 8;
using Record = std::array<std::uint8_t, recordSize>;

// A set of media keys, one bit per MediaKey.
using KeySet = std::uint8_t;
constexpr KeySet keyBit(MediaKey key)
{
    return KeySet(1U << unsigned(key));
}
constexpr KeySet allKeys = 0x1F;

// From the program: the keys the helper takes and reports at once, and those it reports and takes only
// when the program answers that it does.
struct Claims
{
    KeySet taken = 0;
    KeySet asked = 0;

    friend constexpr bool operator==(const Claims&, const Claims&) = default;
};

// From the program: whether the asked press is taken.
struct Answer
{
    std::uint32_t press = 0;
    bool take = false;

    friend constexpr bool operator==(const Answer&, const Answer&) = default;
};

using Request = std::variant<Claims, Answer>;

// From the helper: where it stands.
enum class State : std::uint8_t
{
    // The caller's session is in front and a keyboard is held.
    holding = 1,
    // The caller's session is in front and no keyboard is held: none is there to hold or another program
    // holds it, and the helper takes it when it can.
    waiting = 2,
    // The caller has no session of its own in front, or its session left the front: the helper lets go
    // of everything and ends.
    refused = 3,
    // No pass-through keyboard could be made, or it could not be written: the helper ends.
    failed = 4,
};

// From the helper: a press of a claimed key. `press` is nonzero when the helper waits for an answer.
struct Press
{
    MediaKey key = MediaKey::brightnessUp;
    bool repeat = false;
    KeyModifiers modifiers;
    std::uint32_t press = 0;

    friend constexpr bool operator==(const Press&, const Press&) = default;
};

using Report = std::variant<State, Press>;

Record encode(const Request& request);
Record encode(const Report& report);
// Nothing for a record of another size or one that breaks the protocol's rules.
std::optional<Request> decodeRequest(std::span<const std::uint8_t> bytes);
std::optional<Report> decodeReport(std::span<const std::uint8_t> bytes);

} // namespace Lumivane::KeyHelperProtocol
