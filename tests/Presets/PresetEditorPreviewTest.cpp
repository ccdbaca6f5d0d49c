/*
 * Checks that editing a preset shows on the screens at once and that leaving without saving undoes
 * it. The editor keeps a snapshot of the levels from when it was opened; setLevel changes the
 * draft, sends the value through the model and marks the level as touched. Cancelling, or
 * destroying the editor unsaved, writes the snapshot back for touched levels, while saving stores
 * the draft and leaves the screens alone. Writes go out later than the call, so the tests drain
 * before reading the monitor logs and clear them to see one step by itself. A level of 0.35
 * appears in the logs as 35.
 */
#include "AppModel/AppModelSoundFixture.h"
#include "Deck/SavedToast.h"
#include "Presets/PresetEditor.h"

#include <gtest/gtest.h>
#include <memory>

namespace Lumivane {
namespace {

using namespace Testing;

constexpr std::uint16_t modelA = 0xA001;
constexpr std::uint16_t modelB = 0xB002;
constexpr std::uint8_t brightnessCode = 0x10;
constexpr std::uint8_t contrastCode = 0x12;
constexpr std::uint8_t volumeCode = 0x62;

// The preview through the real model on simulated monitors, whose logs are the write spy.
class PresetPreviewTest : public SoundTest
{
protected:
    // Destroying an unsaved editor can write levels back through the model. It therefore goes
    // first, and the drain lets those writes finish while the model and monitors are still there.
    ~PresetPreviewTest() override
    {
        editor.reset();
        drain();
    }

    void twoMonitors()
    {
        addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
        addMonitor(2, QStringLiteral("DP-2"), modelB, QStringLiteral("Monitor B"));
        refresh();
    }
    // Without an id the editor works on a new preset. The reference is good until editor is reset
    // or open is called again.
    PresetEditor& open(std::optional<QUuid> preset = std::nullopt)
    {
        editor = std::make_unique<PresetEditor>(model(), saved, platform.clock(), preset);
        return *editor;
    }
    // Waits until the model has no levels left to send; before that, a monitor's log may still
    // lack the last writes.
    void drain()
    {
        ASSERT_TRUE(runUntil([&] { return model().drainingLevels().empty(); }));
    }
    void clearLogs()
    {
        for (auto& [number, monitor] : monitors)
            monitor->clearLog();
    }
    // Every Set VCP Feature a monitor was sent, all codes.
    std::size_t writes(std::uint32_t number)
    {
        std::size_t count = 0;
        // 0x03 is the DDC/CI opcode for Set VCP Feature. Other requests in the log, such as reads,
        // add nothing to the count.
        for (const MonitorRequest& request : monitorRequests(monitors.at(number)->log()))
            count += request.opcode == 0x03;
        return count;
    }

    SavedToast saved { platform.clock() };
    std::unique_ptr<PresetEditor> editor;
};

TEST_F(PresetPreviewTest, AFastDragEndsOnTheLastValueWithOneTouchedEntry)
{
    twoMonitors();
    PresetEditor& e = open();
    clearLogs();
    const QString key = keyOf(modelA);

    // The closed gate holds the first write, 10, on its way to the monitor. The four values set
    // meanwhile replace one another, so once it opens a single further write follows, with the
    // last value, 35.
    gates[1]->close();
    e.setLevel(key, PresetLevel::brightness, 0.1);
    // Without this wait the later values could replace 0.1 before it was sent, and the log would
    // not begin with 10.
    ASSERT_TRUE(runUntil([&] { return gates[1]->waiting() > 0; }));
    for (const double value : { 0.2, 0.3, 0.4, 0.35 })
        e.setLevel(key, PresetLevel::brightness, value);
    gates[1]->open();
    drain();

    EXPECT_EQ(setValues(*monitors[1], brightnessCode), (std::vector<std::uint16_t> { 10, 35 }));
    EXPECT_EQ(e.touched(), (std::set<QString> { levelKey(key, PresetLevel::brightness) }));
    EXPECT_EQ(e.draft().values.at(key).brightness, 0.35);
    EXPECT_EQ(gates[1]->mostAtOnce(), 1);
}

TEST_F(PresetPreviewTest, CancelWritesBackExactlyTheTouchedLevels)
{
    twoMonitors();
    PresetEditor& e = open();
    int closed = 0;
    QObject::connect(&e, &PresetEditor::closed, [&] { ++closed; });
    e.setLevel(keyOf(modelA), PresetLevel::brightness, 0.9);
    e.setLevel(keyOf(modelA), PresetLevel::brightness, 0.8);
    e.setLevel(keyOf(modelB), PresetLevel::contrast, 0.2);
    // Setting no value unticks the level, which stays touched. After the tick that follows,
    // cancelling still writes its snapshot once.
    e.setLevel(keyOf(modelB), PresetLevel::contrast, std::nullopt);
    e.setLevel(keyOf(modelB), PresetLevel::contrast, 0.3);
    // Late preview writes would otherwise land in the cleared log and be taken for those of the
    // cancel.
    drain();
    clearLogs();

    e.cancel();
    drain();
    EXPECT_EQ(closed, 1);
    // Brightness goes back to the snapshot's 0.5, not to the 0.9 set in between; contrast on the
    // other monitor goes back to 0.75 in the same way.
    EXPECT_EQ(setValues(*monitors[1], brightnessCode), (std::vector<std::uint16_t> { 50 }));
    EXPECT_EQ(setValues(*monitors[2], contrastCode), (std::vector<std::uint16_t> { 75 }));
    EXPECT_EQ(writes(1), 1u) << "untouched levels get no write";
    EXPECT_EQ(writes(2), 1u);
    EXPECT_EQ(model().rows()[0].brightness, 0.5);

    // Cancelled once: going away afterwards puts nothing back again.
    clearLogs();
    editor.reset();
    drain();
    EXPECT_EQ(writes(1) + writes(2), 0u);
}

TEST_F(PresetPreviewTest, UntickingPutsTheSnapshotBackAtOnce)
{
    twoMonitors();
    PresetEditor& e = open();
    const QString key = keyOf(modelA);
    e.setLevel(key, PresetLevel::contrast, 0.1);
    drain();
    clearLogs();

    e.tick(key, QStringLiteral("contrast"), false);
    drain();
    EXPECT_EQ(setValues(*monitors[1], contrastCode), (std::vector<std::uint16_t> { 75 }));
    EXPECT_FALSE(e.draft().values.at(key).contrast);
    // Still touched after unticking: the entry records that the preview changed the level, not
    // that the draft sets it.
    EXPECT_EQ(e.touched().size(), 1u);

    // Ticking starts from the snapshot, so the screen stays where it is.
    clearLogs();
    e.tick(key, QStringLiteral("contrast"), true);
    drain();
    EXPECT_EQ(e.draft().values.at(key).contrast, 0.75);
    // Ticking does send a write, but of the value the monitor already has.
    EXPECT_EQ(setValues(*monitors[1], contrastCode), (std::vector<std::uint16_t> { 75 }));
}

TEST_F(PresetPreviewTest, ADisplayPluggedInLaterIsNeverRestored)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    PresetEditor& e = open();
    // Added after the editor took its snapshot, so there is no earlier level for this display to
    // go back to. Previewing on it still works, and the 30 stays on its screen after the cancel.
    addMonitor(2, QStringLiteral("DP-2"), modelB, QStringLiteral("Monitor B"));
    refresh();
    clearLogs();
    const QString later = keyOf(modelB);

    e.setLevel(later, PresetLevel::brightness, 0.3);
    drain();
    EXPECT_EQ(setValues(*monitors[2], brightnessCode), (std::vector<std::uint16_t> { 30 }));
    clearLogs();
    e.setLevel(later, PresetLevel::brightness, std::nullopt);
    drain();
    EXPECT_EQ(writes(2), 0u) << "no snapshot: unticking changes only the draft";
    e.cancel();
    drain();
    EXPECT_EQ(writes(2), 0u);
    EXPECT_EQ(writes(1), 0u);
}

TEST_F(PresetPreviewTest, NoOnScreenDisplayAndNoSyncWhateverTheSettings)
{
    twoMonitors();
    LumivaneSettings settings = model().settings();
    // With these on, a brightness change could be passed on to the other display and shown on
    // screen. The preview must do neither.
    settings.syncBrightness = true;
    settings.showHUD = true;
    model().setSettings(settings);
    putOutput(1, QStringLiteral("Speakers"), 0.5);
    // Makes output 1 the default, so it is the one that setSystemVolume changes from 0.5 to 0.9
    // and cancel puts back.
    platform.simulatedAudio().putDefault(1, true);
    QCoro::waitFor(model().refreshAudio());
    // Drops what the setup itself may have shown, so the last check covers the preview alone.
    hud.shown.clear();

    PresetEditor& e = open();
    clearLogs();
    e.setLevel(keyOf(modelA), PresetLevel::brightness, 0.2);
    e.setLevel(keyOf(modelA), PresetLevel::volume, 0.6);
    e.setSystemVolume(0.9);
    drain();
    EXPECT_EQ(output(1).volume, 0.9);
    e.cancel();
    drain();

    EXPECT_EQ(writes(2), 0u) << "the other display does not follow";
    // 60 is the preview and 30 the volume from the snapshot, written back by the cancel.
    EXPECT_EQ(setValues(*monitors[1], volumeCode), (std::vector<std::uint16_t> { 60, 30 }));
    EXPECT_EQ(output(1).volume, 0.5);
    // Cancelling restores the system volume but does not clear its touched mark.
    EXPECT_TRUE(e.touchedSystem());
    EXPECT_TRUE(hud.shown.empty());
}

TEST_F(PresetPreviewTest, GoingAwayUnsavedIsACancel)
{
    twoMonitors();
    open().setLevel(keyOf(modelA), PresetLevel::brightness, 0.2);
    drain();
    clearLogs();

    // As when the window closes, another pane is chosen or the process quits with the sheet open.
    editor.reset();
    drain();
    EXPECT_EQ(setValues(*monitors[1], brightnessCode), (std::vector<std::uint16_t> { 50 }));
}

TEST_F(PresetPreviewTest, SaveStoresTheCleanedDraftAndLeavesTheScreens)
{
    twoMonitors();
    PresetEditor& e = open();
    e.setName(QStringLiteral("  Movie "));
    e.setLevel(keyOf(modelA), PresetLevel::brightness, 0.2);
    drain();
    clearLogs();
    // The model may already hold presets, so the test compares with the count before saving and
    // looks at the last one.
    const std::size_t before = model().presets().size();

    e.save();
    // After a save the destructor must not act as a cancel: no monitor gets a write, and the
    // previewed 0.2 stays on the screen.
    editor.reset();
    drain();
    EXPECT_EQ(writes(1) + writes(2), 0u);
    // Fatal, because back() on an empty list is undefined.
    ASSERT_EQ(model().presets().size(), before + 1);
    EXPECT_EQ(model().presets().back().name, QStringLiteral("Movie"));
    EXPECT_EQ(model().presets().back().values.at(keyOf(modelA)).brightness, 0.2);
    EXPECT_TRUE(saved.isVisible());
}

} // namespace
} // namespace Lumivane
