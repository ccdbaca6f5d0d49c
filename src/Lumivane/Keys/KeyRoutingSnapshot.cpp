/*
 * Turns a snapshot of the model into the claims the tap decides presses by, and works out the size
 * of one key step. The functions keep no state, so equal input gives equal claims.
 */
#include "KeyRoutingSnapshot.h"

#include <algorithm>

namespace Lumivane::KeyRoutingRules {

bool drivable(const KeyRoutingDisplay& display)
{
    if (display.builtIn)
        return display.extraBrightnessXDR;
    if (display.streamed)
        return false;
    return !display.excluded;
}

MediaKeyTapClaims claims(const KeyRoutingSnapshot& snapshot)
{
    MediaKeyTapClaims claims;
    claims.enabled = snapshot.interceptMediaKeys;
    claims.target = snapshot.keyTarget;
    // A drivable row without a screen adds no frame, so the pointer can never select it, yet it
    // still counts for the other targets and for volume.
    for (const KeyRoutingDisplay& row : snapshot.rows) {
        if (drivable(row) && row.frame)
            claims.pointerFrames.push_back(*row.frame);
    }
    // A key that matches no row counts as not drivable.
    const auto drivableKey = [&](const QString& key) {
        return std::any_of(snapshot.rows.begin(), snapshot.rows.end(),
            [&](const KeyRoutingDisplay& row) { return row.key == key && drivable(row); });
    };
    if (snapshot.keyTarget == KeyTarget::allDisplays) {
        claims.otherTarget = std::any_of(snapshot.rows.begin(), snapshot.rows.end(), drivable);
    } else {
        claims.otherTarget = std::any_of(
            snapshot.targetRowsWithoutPointer.begin(), snapshot.targetRowsWithoutPointer.end(), drivableKey);
    }
    claims.volume = snapshot.speakerDisplay && drivableKey(*snapshot.speakerDisplay);
    return claims;
}

double step(double keyStep, double fineStepDivisor, const KeyModifiers& modifiers)
{
    // With a step of 0.1 and a divisor of 4, Alt and Shift give 0.025; a divisor of 0 leaves 0.1.
    if (modifiers.alt && modifiers.shift && fineStepDivisor != 0)
        return keyStep / fineStepDivisor;
    return keyStep;
}

} // namespace Lumivane::KeyRoutingRules
