/*
 * Times the DDC codec on its own, with no bus or monitor: framing requests and parsing replies and
 * capabilities fragments. Byte arrays are prepared before the timed loop, so the loop holds little
 * besides the codec call. Each result goes through DoNotOptimize, which keeps the compiler from
 * dropping the call.
 */
#include "DisplayEngine/DDC.h"

#include <QByteArray>
#include <benchmark/benchmark.h>

using namespace Lumivane;

namespace {

QByteArray fromHex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

void buildGetRequest(benchmark::State& state)
{
    const QByteArray payload = fromHex("0110");
    for (auto _ : state)
        benchmark::DoNotOptimize(DDC::frame(payload, DDC::sourceAddress));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(buildGetRequest);

void buildSetRequest(benchmark::State& state)
{
    std::uint16_t value = 0;
    // The value changes with each call and wraps from 65535 to 0, so no two neighbouring requests
    // are alike.
    for (auto _ : state)
        benchmark::DoNotOptimize(DDC::setRequest(0x10, value++, DDC::sourceAddress));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(buildSetRequest);

void parseVCPReply(benchmark::State& state)
{
    const QByteArray reply = fromHex("6e880200100000640032f2");
    for (auto _ : state)
        benchmark::DoNotOptimize(DDC::parse(reply, 0x10));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(parseVCPReply);

void parseUnusableReply(benchmark::State& state)
{
    // Eleven bytes, as long as the reply in parseVCPReply, so the two timings differ by content
    // and not by length.
    const QByteArray reply(11, '\0');
    for (auto _ : state)
        benchmark::DoNotOptimize(DDC::parse(reply, 0x10));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(parseUnusableReply);

// A full 32-byte fragment, the common case while a capabilities string is read.
void parseCapabilitiesFragment(benchmark::State& state)
{
    QByteArray fragment = fromHex("6ea3e30000") + QByteArray("(prot(monitor)type(lcd)model(X1)");
    // The checksum is the XOR of 0x50 and every byte before it, so it has to be taken before it is
    // appended.
    std::uint8_t check = 0x50;
    for (const char byte : fragment)
        check ^= static_cast<std::uint8_t>(byte);
    fragment.append(static_cast<char>(check));
    for (auto _ : state)
        benchmark::DoNotOptimize(DDC::parseCapabilities(fragment, 0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(parseCapabilitiesFragment);

// Zero padding after a short final fragment makes the parser try every length.
void parseShortFinalFragment(benchmark::State& state)
{
    QByteArray fragment = fromHex("6e86e30040") + QByteArray("abc");
    std::uint8_t check = 0x50;
    for (const char byte : fragment)
        check ^= static_cast<std::uint8_t>(byte);
    fragment.append(static_cast<char>(check));
    // Five header bytes, three of text and the checksum make 9; 29 zeros bring it to 38, the size
    // of a full fragment (5 + 32 + 1).
    fragment.append(QByteArray(38 - fragment.size(), '\0'));
    for (auto _ : state)
        benchmark::DoNotOptimize(DDC::parseCapabilities(fragment, 0x40));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(parseShortFinalFragment);

} // namespace

BENCHMARK_MAIN();
