/*
 * Decides from one set of claims whether a press is taken. needsPointer() is asked first, so that
 * the pointer is looked up only when takes() would use it.
 */
#include "MediaKeyTapClaims.h"

#include <algorithm>

namespace Lumivane {

namespace {

bool isSoundKey(MediaKey key)
{
    return key == MediaKey::volumeUp || key == MediaKey::volumeDown || key == MediaKey::mute;
}

} // namespace

bool MediaKeyTapClaims::takes(MediaKey key, std::optional<QPointF> pointer) const
{
    if (!enabled)
        return false;
    if (isSoundKey(key))
        return volume;
    if (target != KeyTarget::displayUnderPointer)
        return otherTarget;
    if (!pointer)
        return false;
    return std::any_of(pointerFrames.begin(), pointerFrames.end(),
        [&](const QRectF& frame) { return contains(frame, *pointer); });
}

bool MediaKeyTapClaims::needsPointer(MediaKey key) const
{
    // Without frames takes() refuses wherever the pointer is, so there is no need to ask.
    return enabled && !isSoundKey(key) && target == KeyTarget::displayUnderPointer && !pointerFrames.empty();
}

bool MediaKeyTapClaims::contains(const QRectF& frame, const QPointF& point)
{
    // With frames 1920 wide starting at 0 and 1920, x = 1920 belongs to the second alone, so
    // neighbours never both match.
    return frame.width() > 0 && frame.height() > 0 && point.x() >= frame.left()
        && point.x() < frame.left() + frame.width() && point.y() >= frame.top()
        && point.y() < frame.top() + frame.height();
}

} // namespace Lumivane
