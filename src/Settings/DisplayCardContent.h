#pragma once

#include "AppModel/DisplayRow.h"

#include <optional>

namespace Lumivane {

// What one display's card in the Displays pane holds, decided from the row alone so that every
// combination of state and setting can be checked without drawing anything.
struct DisplayCardContent
{
    // The level block: the brightness slider, with the contrast slider when contrast is set too.
    bool levels = false;
    bool contrast = false;
    // Why the display does not answer and "Check Displays Again".
    bool remedy = false;
    bool dimmingSwitch = false;
    bool dimmingNote = false;
    bool exclusionSwitch = false;
    bool inputSection = false;
    bool extraBrightness = false;
    // "HDMI port, through its bridge" under the display's identity.
    bool connection = false;
    // The brightness slider's value; absent shows no number.
    std::optional<double> brightness;

    // dimming: the display may be dimmed in software; the last two come from the model.
    static DisplayCardContent of(const DisplayRow& row, bool dimming, bool canSwitchInput, bool isXDR);

    friend bool operator==(const DisplayCardContent&, const DisplayCardContent&) = default;
};

} // namespace Lumivane
