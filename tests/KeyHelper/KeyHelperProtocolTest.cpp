/*
 * Checks the byte format between the helper and its caller in both directions, without sockets or
 * devices. Requests and reports are encoded into a fixed-size record, decoded again and must equal
 * what went in. Hand-written byte rows then go straight to the decoders, which must give nothing
 * for each of them.
 */
#include "KeyHelper/KeyHelperProtocol.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Lumivane;
using namespace Lumivane::KeyHelperProtocol;

namespace {

TEST(KeyHelperProtocolTest, RecordsComeBackAsTheyWereSent)
{
    // A key may not be both taken and asked, so the two masks name different keys. 0xFFFFFFFF
    // fills all four bytes of the answer's number, so a byte lost on the way shows.
    const std::vector<Request> requests { Claims {}, Claims { allKeys, 0 },
        Claims { keyBit(MediaKey::volumeUp), keyBit(MediaKey::brightnessDown) }, Answer { 1, true },
        Answer { 0xFFFFFFFF, false } };
    for (const Request& request : requests) {
        const Record record = encode(request);
        EXPECT_EQ(decodeRequest(record), request);
    }
    // Number 0 marks a press that awaits no answer, 77 one that does.
    const std::vector<Report> reports { State::holding, State::waiting, State::refused, State::failed,
        Press { MediaKey::mute, true, KeyModifiers { .alt = true, .super = true }, 0 },
        Press { MediaKey::brightnessUp, false, KeyModifiers { .shift = true, .control = true }, 77 } };
    for (const Report& report : reports) {
        const Record record = encode(report);
        EXPECT_EQ(decodeReport(record), report);
    }
}

struct RejectCase
{
    const char* name;
    // A vector, because a fixed-size record could not hold the rows of wrong length.
    std::vector<std::uint8_t> bytes;
};

TEST(KeyHelperProtocolTest, TheHelperTakesNothingButWholeValidRequests)
{
    // Most rows break one rule in a record of the right length: { 1, 1, 1 } sets bit 0 in both
    // masks, and 0x20 is bit 5, past the last key.
    const RejectCase cases[] = {
        { "empty", {} },
        { "short", { 1, 1, 0, 0 } },
        { "long", { 1, 1, 0, 0, 0, 0, 0, 0, 0 } },
        { "text", { 'e', 'c', 'h', 'o', ' ', 'h', 'i', '\n' } },
        { "unknown kind", { 9, 0, 0, 0, 0, 0, 0, 0 } },
        { "a report sent back", { 3, 1, 0, 0, 0, 0, 0, 0 } },
        { "a key beyond the list", { 1, 0x20, 0, 0, 0, 0, 0, 0 } },
        { "an asked key beyond the list", { 1, 0, 0x80, 0, 0, 0, 0, 0 } },
        { "a key both taken and asked", { 1, 1, 1, 0, 0, 0, 0, 0 } },
        { "claims with a number", { 1, 1, 0, 0, 1, 0, 0, 0 } },
        { "reserved byte set", { 1, 1, 0, 1, 0, 0, 0, 0 } },
        { "answer to no press", { 2, 1, 0, 0, 0, 0, 0, 0 } },
        { "answer neither yes nor no", { 2, 2, 0, 0, 1, 0, 0, 0 } },
        { "answer with a key", { 2, 1, 4, 0, 1, 0, 0, 0 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeRequest(c.bytes), std::nullopt) << c.name;
}

TEST(KeyHelperProtocolTest, TheProgramTakesNothingButValidReports)
{
    // A press carries its key as a plain number, not a mask, so here the first byte after the kind
    // is 5 rather than 0x20.
    const RejectCase cases[] = {
        { "short", { 4, 0, 0 } },
        { "a state beyond the list", { 3, 5, 0, 0, 0, 0, 0, 0 } },
        { "no state", { 3, 0, 0, 0, 0, 0, 0, 0 } },
        { "a key beyond the list", { 4, 5, 0, 0, 0, 0, 0, 0 } },
        { "unknown flags", { 4, 0, 0x40, 0, 0, 0, 0, 0 } },
        { "a request sent back", { 1, 1, 0, 0, 0, 0, 0, 0 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeReport(c.bytes), std::nullopt) << c.name;
}

} // namespace
