#pragma once

#include "LumivaneCore/KeyCombo.h"

#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <variant>

namespace Lumivane {

// What the shortcut recorder makes of the user's input while it listens.
namespace ShortcutRecorder {

// Recording ends without a new combination.
struct Cancel
{
    friend bool operator==(const Cancel&, const Cancel&) = default;
};
// The owner puts the default shortcut back.
struct RestoreDefault
{
    friend bool operator==(const RestoreDefault&, const RestoreDefault&) = default;
};
// The key is swallowed and recording goes on.
struct Ignore
{
    friend bool operator==(const Ignore&, const Ignore&) = default;
};
using KeyOutcome = std::variant<Cancel, RestoreDefault, Ignore, KeyCombo>;

// A key pressed while recording, by its stored key code and the modifier flags held: Escape or Tab
// cancels, Delete or Forward Delete restores the default, a key with Shift, Ctrl, Alt or Super is the new
// combination, and a key without any of them is ignored. Lock, keypad and function flags never count.
KeyOutcome keyPressed(std::uint16_t keyCode, std::uint64_t modifiers);

// A press while recording: one on the recorder or within 3 points of its edge belongs to it; anywhere
// else (in the same window) means the user went elsewhere.
bool pressIsElsewhere(const QRectF& recorder, const QPointF& press);

} // namespace ShortcutRecorder

} // namespace Lumivane
