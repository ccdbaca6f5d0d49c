#pragma once

#include "LumivaneCore/KeyTarget.h"
#include "MediaKeyTapClaims.h"

#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace Lumivane {

// One display row as the key routing needs it.
struct KeyRoutingDisplay
{
    // The display key of its identity.
    QString key;
    // Its capability state is builtIn: the system sets its brightness.
    bool builtIn = false;
    // An XDR display with extra brightness switched on in its settings; only such a built-in one is
    // driven by the keys.
    bool extraBrightnessXDR = false;
    bool streamed = false;
    bool excluded = false;
    // Its screen's frame in the pointer's coordinates; none when it has no screen.
    std::optional<QRectF> frame;
};

// What the claims are made of, read from the model at one moment.
struct KeyRoutingSnapshot
{
    bool interceptMediaKeys = true;
    KeyTarget keyTarget = KeyTarget::displayUnderPointer;
    // The model's rows in their order.
    std::vector<KeyRoutingDisplay> rows;
    // The display keys the key target names when no pointer location is given.
    QStringList targetRowsWithoutPointer;
    // The display key of the row whose speakers are the active sound output; none when the active
    // output is no display's.
    std::optional<QString> speakerDisplay;
};

namespace KeyRoutingRules {

// Whether the keys can drive the display: a built-in one only as an XDR display with extra brightness
// on, a streamed one never, any other unless excluded (also when it does not answer now).
bool drivable(const KeyRoutingDisplay& display);
// The claims for the snapshot.
MediaKeyTapClaims claims(const KeyRoutingSnapshot& snapshot);
// One key step: `keyStep`, divided by `fineStepDivisor` while Alt and Shift are both held.
double step(double keyStep, double fineStepDivisor, const KeyModifiers& modifiers);

} // namespace KeyRoutingRules

} // namespace Lumivane
