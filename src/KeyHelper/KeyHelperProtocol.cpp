/*
 * Converts requests and reports to fixed eight-byte records and back. Byte 0 holds the kind, bytes
 * 1 and 2 the small fields, byte 3 stays zero, and bytes 4 to 7 hold a number in the machine's own
 * byte order, which suits a socket pair within one machine. The encoders write values unchecked;
 * the decoders reject every record that breaks the rules.
 */
#include "KeyHelperProtocol.h"

#include <cstring>

namespace Lumivane::KeyHelperProtocol {

namespace {

enum Kind : std::uint8_t
{
    claimsKind = 1,
    answerKind = 2,
    stateKind = 3,
    pressKind = 4,
};

enum PressFlag : std::uint8_t
{
    repeatFlag = 1,
    altFlag = 2,
    shiftFlag = 4,
    controlFlag = 8,
    superFlag = 16,
};
// The sum of the flags above; a new flag missing here would make decodeReport() drop its presses.
constexpr std::uint8_t allPressFlags = 31;

void putNumber(Record& record, std::uint32_t number)
{
    std::memcpy(record.data() + 4, &number, sizeof(number));
}

// Reads up to byte 7, so callers check the size first.
std::uint32_t numberOf(std::span<const std::uint8_t> bytes)
{
    std::uint32_t number = 0;
    std::memcpy(&number, bytes.data() + 4, sizeof(number));
    return number;
}

} // namespace

Record encode(const Request& request)
{
    // Starting from zeros keeps the unused bytes at the zero the decoders insist on.
    Record record {};
    if (const auto* claims = std::get_if<Claims>(&request)) {
        record[0] = claimsKind;
        record[1] = claims->taken;
        record[2] = claims->asked;
    } else {
        const auto& answer = std::get<Answer>(request);
        record[0] = answerKind;
        record[1] = answer.take ? 1 : 0;
        putNumber(record, answer.press);
    }
    return record;
}

Record encode(const Report& report)
{
    Record record {};
    if (const auto* state = std::get_if<State>(&report)) {
        record[0] = stateKind;
        record[1] = std::uint8_t(*state);
    } else {
        const auto& press = std::get<Press>(report);
        record[0] = pressKind;
        record[1] = std::uint8_t(press.key);
        // A repeat with shift held gives 1 | 4 = 5.
        record[2] = std::uint8_t((press.repeat ? repeatFlag : 0) | (press.modifiers.alt ? altFlag : 0)
            | (press.modifiers.shift ? shiftFlag : 0) | (press.modifiers.control ? controlFlag : 0)
            | (press.modifiers.super ? superFlag : 0));
        putNumber(record, press.press);
    }
    return record;
}

std::optional<Request> decodeRequest(std::span<const std::uint8_t> bytes)
{
    // The size test comes first, so an empty or short record is never indexed.
    if (bytes.size() != recordSize || bytes[3] != 0)
        return std::nullopt;
    switch (bytes[0]) {
    case claimsKind:
        // Refuses bits outside the known keys and a key in both sets: taken 3 with asked 2 shares
        // bit 1.
        if ((bytes[1] & ~allKeys) != 0 || (bytes[2] & ~allKeys) != 0 || (bytes[1] & bytes[2]) != 0
            || numberOf(bytes) != 0)
            return std::nullopt;
        return Claims { bytes[1], bytes[2] };
    case answerKind:
        // Zero marks a press that awaits no answer, so no answer may name it.
        if (bytes[1] > 1 || bytes[2] != 0 || numberOf(bytes) == 0)
            return std::nullopt;
        return Answer { numberOf(bytes), bytes[1] == 1 };
    default:
        return std::nullopt;
    }
}

std::optional<Report> decodeReport(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() != recordSize || bytes[3] != 0)
        return std::nullopt;
    switch (bytes[0]) {
    case stateKind:
        // The range is checked before the cast, so no State outside the enumerators comes out.
        if (bytes[1] < std::uint8_t(State::holding) || bytes[1] > std::uint8_t(State::failed) || bytes[2] != 0
            || numberOf(bytes) != 0)
            return std::nullopt;
        return State(bytes[1]);
    case pressKind: {
        // Unlike an answer's, the number may be zero here: such a press needs no reply.
        if (bytes[1] > std::uint8_t(MediaKey::mute) || (bytes[2] & ~allPressFlags) != 0)
            return std::nullopt;
        const std::uint8_t flags = bytes[2];
        return Press { MediaKey(bytes[1]), (flags & repeatFlag) != 0,
            KeyModifiers { .alt = (flags & altFlag) != 0,
                .shift = (flags & shiftFlag) != 0,
                .control = (flags & controlFlag) != 0,
                .super = (flags & superFlag) != 0 },
            numberOf(bytes) };
    }
    default:
        return std::nullopt;
    }
}

} // namespace Lumivane::KeyHelperProtocol
