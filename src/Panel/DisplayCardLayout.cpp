/*
 * Decides what a display's card shows by trying the cases in order, each returning early:
 * streamed, controllable, dimmable in software, and last stuck. The order matters, because each
 * later case relies on the earlier ones having been ruled out. The texts of the stuck note and its
 * buttons are kept here too.
 */
#include "DisplayCardLayout.h"

#include "AppStatus.h"

namespace Lumivane {

namespace {

DisplayCardLayout::Slider brightnessSlider(std::optional<double> value)
{
    return { DisplayCardLayout::Level::brightness, QStringLiteral("sun.max"), QStringLiteral("Brightness"),
        value, DisplayCardLayout::Tint::brightness };
}

} // namespace

DisplayCardLayout DisplayCardLayout::of(const Display& display)
{
    DisplayCardLayout layout;
    layout.symbol = display.isBuiltIn ? QStringLiteral("laptopcomputer") : QStringLiteral("display");
    layout.name = display.name;

    // Tested before control, so a streamed display gets no sliders even when its state would allow
    // them.
    if (display.isStreamed) {
        layout.nameMuted = true;
        layout.aside = QStringLiteral("handled by the device");
        layout.body = Body::streamed;
        return layout;
    }

    if (Capability { display.state, {}, {} }.canControl()) {
        layout.body = Body::levels;
        // This slider is added even without a reading, and then shows no value. Contrast below is
        // added only when there is a reading.
        layout.sliders.append(brightnessSlider(display.brightness));
        // Needs both a screen able to take it and the setting turned on. With contrast read as
        // well, the sliders run brightness, extra, contrast.
        if (display.isXDR && display.extraBrightnessOn) {
            layout.sliders.append({ Level::extra, QStringLiteral("sun.max.trianglebadge.exclamationmark"),
                QStringLiteral("Extra"), display.extraBrightness, Tint::brightness });
        }
        if (display.contrast) {
            layout.sliders.append({ Level::contrast, QStringLiteral("circle.righthalf.filled"),
                QStringLiteral("Contrast"), display.contrast, Tint::contrast });
        }
        layout.showsInputRow = display.showInputInMenu && display.canSwitchInput;
        return layout;
    }

    // Streamed and controllable displays have returned by now, which leaves just what isStuck()
    // describes. The assertion keeps the card and the status line on the same rule: change one and
    // the other must follow.
    Q_ASSERT(AppStatus::isStuck(display.state, display.isStreamed));
    if (display.allowSoftwareDimming) {
        layout.body = Body::softwareDimming;
        // Gamma dimming starts from a full picture, so an unknown level is full.
        layout.sliders.append(brightnessSlider(display.brightness.value_or(1.0)));
        return layout;
    }
    layout.body = Body::stuck;
    return layout;
}

QString DisplayCardLayout::stuckText(const Capability& capability)
{
    // Reasons with a remedy on this computer are named, so that "Why?" leads on to it.
    for (const Capability& mendable :
        { Capability::noAccess(), Capability::intelMac(), Capability::hdmiBridgeOff() }) {
        // The whole capability is compared, not just its state, so the explanation returned is the
        // one that belongs to that reason.
        if (capability == mendable)
            return capability.explanation;
    }
    return QStringLiteral("Not answering its brightness control.");
}

QString DisplayCardLayout::dimInSoftwareTitle()
{
    return QStringLiteral("Dim in Software");
}

QString DisplayCardLayout::whyTitle()
{
    return QStringLiteral("Why?");
}

} // namespace Lumivane
