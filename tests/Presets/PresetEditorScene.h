/*
 * Sets up simulated displays, settings and one stored preset, and opens a preset editor over the
 * model they feed. A test calls buildScene() first, because the id it leaves in eveningID is what
 * open() needs to edit the stored preset; open(std::nullopt) starts a new one instead. The editor
 * works on the model, toast and clock that the test itself uses, so the destructor takes it down
 * while they still exist.
 */
#pragma once

#include "AppModel/AppModelFixture.h"
#include "Deck/SavedToast.h"
#include "Presets/PresetEditor.h"

#include <memory>

namespace Lumivane::Testing {

// Every kind of display card at once: a monitor that answers, one dimmed in software, one that does not
// answer, and displays that are not connected (one the preset names with only its mute, one that is
// only remembered), with a stored preset that names them.
class PresetEditorScene : public AppModelTest
{
protected:
    static constexpr std::uint16_t answering = 0xA001;
    static constexpr std::uint16_t dimmed = 0xB002;
    static constexpr std::uint16_t silent = 0xC003;
    static constexpr std::uint16_t idle = 0xD004;
    static QString awayKey() { return QStringLiteral("10AC-E005-00000005"); }
    static QString rememberedKey() { return QStringLiteral("10AC-F006-00000006"); }

    ~PresetEditorScene() override
    {
        editor.reset();
        runUntil([&] { return model().drainingLevels().empty(); });
    }

    // Registers the display under the same number in the display list, the gamma tables and the
    // screens, but adds no simulated monitor to talk to.
    void addUnlinked(std::uint32_t number, std::uint16_t model, const QString& name)
    {
        platform.simulatedDisplayList().addDisplay(
            { number, 0, false, QStringLiteral("/sys/class/drm/card0-DP-%1").arg(number),
                SimulatedEDID::make(0x10AC, model, 0x1000 + model, name), std::nullopt });
        platform.simulatedGammaTables().addDisplay(number, {});
        platform.simulatedScreens().setScreen({ number, name, {}, false });
    }

    void buildScene()
    {
        addMonitor(1, QStringLiteral("DP-1"), answering, QStringLiteral("Studio Left"));
        addUnlinked(2, dimmed, QStringLiteral("Dimmed One"));
        addUnlinked(3, silent, QStringLiteral("Sleepy"));
        addUnlinked(4, idle, QStringLiteral("Idle"));
        refresh();
        model().setSoftwareDimming(true, keyOf(dimmed));
        LumivaneSettings settings = model().settings();
        settings.displays[awayKey()].name = QStringLiteral("Away Screen");
        settings.displays[rememberedKey()].name = QStringLiteral("Projector");
        settings.displays[rememberedKey()].contrast = 0.6;
        model().setSettings(settings);
        refresh();

        Preset evening;
        evening.id = QUuid::createUuid();
        evening.name = QStringLiteral("Evening");
        evening.symbol = QStringLiteral("sun.haze");
        // The values stand in the order brightness, contrast, volume, muted, input source, so the
        // silent display gets brightness 40% and volume 20%.
        evening.values[keyOf(answering)] = PresetValues { 0.3, {}, {}, {}, {} };
        evening.values[keyOf(silent)] = PresetValues { 0.4, {}, 0.2, {}, {} };
        evening.values[awayKey()] = PresetValues { {}, {}, {}, true, {} };
        evening.createdAt = platform.clock().wallTime();
        model().setPresets({ evening });
        eveningID = evening.id;
    }

    PresetEditor& open(std::optional<QUuid> preset)
    {
        // The new editor is built before the assignment destroys the old one; a test that must not
        // have two at once resets editor first.
        editor = std::make_unique<PresetEditor>(model(), saved, platform.clock(), preset);
        return *editor;
    }

    SavedToast saved { platform.clock() };
    std::unique_ptr<PresetEditor> editor;
    QUuid eveningID;
};

} // namespace Lumivane::Testing
