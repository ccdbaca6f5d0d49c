// Cost of keeping the settings: loading and saving "settings.json" with 50 displays, and the JSON
// coding alone, without the file.

#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/JSONCoding.h"
#include "LumivaneCore/JSONStore.h"
#include "LumivaneCore/LumivaneSettings.h"
#include "Platform/Simulated/VirtualClock.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Lumivane;

namespace {

constexpr int displayCount = 50;

LumivaneSettings settingsWithDisplays()
{
    LumivaneSettings settings;
    // This is the key the loop below gives display 0, so the pinned display is one of the 50 in
    // the map.
    settings.pinnedDisplay = QStringLiteral("10AC-A0C4-00000000");
    settings.solarLocation = SolarTimes(52.52, 13.405);
    for (int i = 0; i < displayCount; ++i) {
        DisplaySettings display;
        display.brightness = 0.01 * i;
        display.contrast = 0.75;
        display.volume = 0.3;
        display.muted = i % 2 == 0;
        display.volumeBeforeMute = 0.4;
        display.name = QStringLiteral("Display %1").arg(i);
        display.inputCommand = i % 5 == 0 ? InputCommand::lg : InputCommand::standard;
        display.showInputInMenu = true;
        display.listedInputs = std::vector<std::uint16_t> { 0x0F, 0x10, 0x11, 0x12, 0x1B };
        display.roomLightOffset = -0.05;
        // The number is padded to eight hexadecimal digits and the key is then upper-cased: i = 49
        // gives 10AC-A0C4-00000031. Each i has its own key, so the map ends with exactly
        // displayCount entries.
        settings.displays[QStringLiteral("10AC-A0C4-%1").arg(i, 8, 16, QLatin1Char('0')).toUpper()] = display;
    }
    return settings;
}

struct Fixture
{
    // Members are initialised before this body runs, so the store and the settings are complete
    // when they are saved here. That first save gives loadSettings a file to read.
    Fixture()
    {
        qputenv("LUMIVANE_SUPPORT_DIR", folder.path().toUtf8());
        store.save(settings);
    }
    ~Fixture() { qunsetenv("LUMIVANE_SUPPORT_DIR"); }

    // Declaration order matters: the recorder and the store are built from the folder and the
    // clock, so those two must come first, and they are destroyed last.
    QTemporaryDir folder;
    VirtualClock clock;
    FlightRecorder recorder { clock, folder.path() };
    JSONStore<LumivaneSettings> store { folder.filePath("settings.json"), [] { return LumivaneSettings(); },
        recorder, clock };
    const LumivaneSettings settings = settingsWithDisplays();
};

void loadSettings(benchmark::State& state)
{
    Fixture fixture;
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.store.load());
}
BENCHMARK(loadSettings)->Unit(benchmark::kMicrosecond);

void saveSettings(benchmark::State& state)
{
    Fixture fixture;
    for (auto _ : state)
        fixture.store.save(fixture.settings);
}
BENCHMARK(saveSettings)->Unit(benchmark::kMicrosecond);

void decodeSettings(benchmark::State& state)
{
    // Built once outside the loop, so only fromJson is timed.
    const QJsonValue json = settingsWithDisplays().toJson();
    for (auto _ : state)
        benchmark::DoNotOptimize(LumivaneSettings::fromJson(json));
}
BENCHMARK(decodeSettings)->Unit(benchmark::kMicrosecond);

void encodeSettings(benchmark::State& state)
{
    const LumivaneSettings settings = settingsWithDisplays();
    // toJson runs inside the loop, so the figure covers building the JSON value as well as turning
    // it into text.
    for (auto _ : state)
        benchmark::DoNotOptimize(JSONCoding::serialize(settings.toJson(), JSONCoding::Layout::pretty));
}
BENCHMARK(encodeSettings)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
