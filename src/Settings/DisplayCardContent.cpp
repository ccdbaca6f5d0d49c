/*
 * Turns a display's row and three flags into the parts its card shows, keeping nothing between
 * calls.
 */
#include "DisplayCardContent.h"

namespace Lumivane {

DisplayCardContent DisplayCardContent::of(
    const DisplayRow& row, bool dimming, bool canSwitchInput, bool isXDR)
{
    const bool controllable = row.isControllable();
    const bool streamed = row.identity.isStreamed();
    DisplayCardContent content;
    content.levels = controllable || dimming;
    content.contrast = controllable && row.contrast.has_value();
    content.remedy = row.capability.remedy.has_value() && !controllable;
    content.dimmingSwitch = row.capability.state != Capability::State::builtIn && !streamed;
    // Tied to the switch: a streamed display with dimming on gets the level block but no note.
    content.dimmingNote = content.dimmingSwitch && dimming;
    content.exclusionSwitch = !streamed;
    content.inputSection = canSwitchInput;
    content.extraBrightness = isXDR;
    content.connection = row.route && row.route->kind() == DDCRoute::hdmiBridge;
    if (content.levels) {
        // A display dimmed in software starts from full: the dimming is all there is of its level.
        content.brightness = row.brightness;
        // A controllable display whose brightness is not known stays without a number, as 1.0
        // would be a made-up reading.
        if (!content.brightness && !controllable)
            content.brightness = 1.0;
    }
    return content;
}

} // namespace Lumivane
