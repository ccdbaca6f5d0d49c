/*
 * Connects the panel to the model and the platform by filling a PanelHooks with small lambdas.
 * Questions are answered directly from the current state, while applying a preset and loading or
 * switching inputs start coroutine tasks that the panel does not wait for. The lambdas hold both
 * objects by reference, so the model and the platform must outlive the returned hooks.
 */
#include "AppModelPanelHooks.h"

#include "AppModel/AppModel.h"
#include "LumivaneCore/AccessibilityGrant.h"
#include "Platform/DarkModeSwitch.h"
#include "Platform/Platform.h"
#include "Platform/StartTask.h"
#include "Presets/PresetSummary.h"

namespace Lumivane {

PanelHooks panelHooksFor(AppModel& model, Platform& platform)
{
    PanelHooks hooks;
    hooks.applyPreset = [&model](const Preset& preset) {
        // The preset is copied into the task, because the caller's reference may be gone before
        // the task ends. The input hooks copy their key for the same reason.
        startTask(&model, [&model, preset] { return model.apply(preset, true); });
    };
    hooks.inputState = [&model](const QString& key) -> std::optional<InputMenu::State> {
        const auto& states = model.inputStates();
        const auto it = states.find(key);
        // No entry under this key gives nullopt, which the panel can tell apart from a state with
        // an empty list.
        if (it == states.end())
            return std::nullopt;
        return InputMenu::State { it->second.choices, it->second.current, it->second.listed,
            it->second.command };
    };
    hooks.loadInputs = [&model](const QString& key) {
        startTask(&model, [&model, key] { return model.loadInputs(key, false); });
    };
    hooks.switchInput = [&model](InputSource::Code code, const QString& key) {
        startTask(&model, [&model, code, key] { return model.switchInput(code, key); });
    };
    hooks.canSwitchInput = [&model](const DisplayRow& row) { return model.canSwitchInput(row); };
    hooks.isXDR = [&model](const DisplayRow& row) { return model.isXDR(row); };
    hooks.setExtraAmount
        = [&model](double amount, const QString& key) { model.setExtraAmount(amount, key, false); };
    hooks.keysGranted = [&platform] { return AccessibilityGrant::isGranted(platform); };
    hooks.systemVolume = [&model]() -> std::optional<double> {
        // Without a system output the answer is nullopt rather than 0, which would read as
        // silence.
        if (const std::optional<SystemOutput>& output = model.systemOutput())
            return output->volume;
        return std::nullopt;
    };
    hooks.levelsNow = [&model] { return model.levelsNow(); };
    hooks.darkModeSwitchable = [&platform] { return platform.darkModeSwitch().canSet(); };
    hooks.presetHelp = [&model](const Preset& preset) { return PresetSummary::helpText(preset, model); };
    return hooks;
}

} // namespace Lumivane
