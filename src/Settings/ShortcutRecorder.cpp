/*
 * Decides what a key or a pointer press means while a shortcut is recorded, from the arguments
 * alone.
 */
#include "ShortcutRecorder.h"

namespace Lumivane::ShortcutRecorder {

namespace {

constexpr std::uint16_t escape = 53;
constexpr std::uint16_t tab = 48;
constexpr std::uint16_t deleteKey = 51;
constexpr std::uint16_t forwardDelete = 117;
constexpr double margin = 3;

} // namespace

KeyOutcome keyPressed(std::uint16_t keyCode, std::uint64_t modifiers)
{
    // These keys are tested before the modifiers, so Ctrl+Tab cancels and Shift+Delete restores
    // the default; neither can be recorded.
    if (keyCode == escape || keyCode == tab)
        return Cancel {};
    if (keyCode == deleteKey || keyCode == forwardDelete)
        return RestoreDefault {};
    const std::uint64_t held = modifiers & KeyCombo::modifierMask;
    if (held == 0)
        return Ignore {};
    return KeyCombo(keyCode, held);
}

bool pressIsElsewhere(const QRectF& recorder, const QPointF& press)
{
    // A recorder whose left edge is at 10 takes presses from x = 7.
    const QRectF grown = recorder.adjusted(-margin, -margin, margin, margin);
    // Inclusive on every edge: a press exactly 3 points out still belongs to the recorder.
    return !(press.x() >= grown.left() && press.x() <= grown.right() && press.y() >= grown.top()
        && press.y() <= grown.bottom());
}

} // namespace Lumivane::ShortcutRecorder
