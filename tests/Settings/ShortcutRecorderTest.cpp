/*
 * Checks in two tables what a key press leads to while a shortcut is being recorded and whether a
 * mouse press falls outside the recorder, both computed from the arguments alone without a window
 * or an event.
 */
#include "Settings/ShortcutRecorder.h"

#include <gtest/gtest.h>

namespace Lumivane {
namespace {

using namespace ShortcutRecorder;

TEST(ShortcutRecorderTest, KeysWhileRecording)
{
    // These bits can arrive mixed with real modifiers and must not end up in the recorded
    // combination: 0x1C0000 with the function bit is 0x9C0000 and still records 0x1C0000. Shift
    // alone is enough for a combination, and key code 0 is an ordinary key, not a missing one.
    constexpr std::uint64_t capsLock = 0x10000;
    constexpr std::uint64_t keypad = 0x200000;
    constexpr std::uint64_t help = 0x400000;
    constexpr std::uint64_t function = 0x800000;
    const struct
    {
        std::uint16_t keyCode;
        std::uint64_t modifiers;
        KeyOutcome outcome;
    } cases[] = {
        { 53, 0, Cancel {} },
        { 53, KeyCombo::command | KeyCombo::shift, Cancel {} },
        { 48, KeyCombo::control, Cancel {} },
        { 51, 0, RestoreDefault {} },
        { 117, KeyCombo::option, RestoreDefault {} },
        // A key alone is swallowed; lock, keypad, help and function flags are no modifiers.
        { 2, 0, Ignore {} },
        { 2, capsLock | keypad | help | function, Ignore {} },
        { 0, KeyCombo::shift, KeyCombo(0, 0x20000) },
        { 0, KeyCombo::shift | capsLock, KeyCombo(0, 0x20000) },
        { 2, 0x1C0000 | function, KeyCombo(2, 0x1C0000) },
        // Return, Space and the arrows may carry modifiers too.
        { 36, KeyCombo::command, KeyCombo(36, KeyCombo::command) },
        { 49, KeyCombo::control, KeyCombo(49, KeyCombo::control) },
        { 126, KeyCombo::option, KeyCombo(126, KeyCombo::option) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyPressed(c.keyCode, c.modifiers), c.outcome) << c.keyCode << " " << c.modifiers;
}

TEST(ShortcutRecorderTest, APressWithinThreePointsOfTheRecorderBelongsToIt)
{
    // The recorder spans 100 to 284 across and 50 to 78 down, so three points more give 97 to 287
    // and 47 to 81, edges included. The press at (287, 81) is three points out on both axes and
    // still belongs, so the margin is a larger rectangle, not a distance from the corner.
    const QRectF recorder(100, 50, 184, 28);
    const struct
    {
        QPointF press;
        bool elsewhere;
    } cases[] = {
        { { 150, 60 }, false },
        { { 97, 60 }, false },
        { { 96, 60 }, true },
        { { 287, 81 }, false },
        { { 288, 60 }, true },
        { { 150, 47 }, false },
        { { 150, 46 }, true },
        { { 500, 400 }, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(pressIsElsewhere(recorder, c.press), c.elsewhere) << c.press.x() << "," << c.press.y();
}

} // namespace
} // namespace Lumivane
