#pragma once

#include "KeyTap/MediaKey.h"
#include "LumivaneCore/KeyTarget.h"

#include <QPointF>
#include <QRectF>
#include <optional>
#include <vector>

namespace Lumivane {

// What the application takes now: a snapshot the key routing replaces whenever displays, settings or
// the sound output change, and the tap reads for every press.
struct MediaKeyTapClaims
{
    bool enabled = false;
    KeyTarget target = KeyTarget::displayUnderPointer;
    // The frames of the displays the keys can drive, in the pointer's coordinates.
    std::vector<QRectF> pointerFrames;
    // For a target other than the display under the pointer: it names a display the keys can drive.
    bool otherTarget = false;
    // The sound output is the speakers of a display the keys can drive.
    bool volume = false;

    // Whether the application takes the key now, with the pointer at `pointer` (none: unknown).
    bool takes(MediaKey key, std::optional<QPointF> pointer) const;
    // Whether takes() looks at the pointer for this key, so that it is asked only then.
    bool needsPointer(MediaKey key) const;

    // The minimum edges belong to the frame, the maximum edges do not; an empty frame holds nothing.
    static bool contains(const QRectF& frame, const QPointF& point);
};

} // namespace Lumivane
