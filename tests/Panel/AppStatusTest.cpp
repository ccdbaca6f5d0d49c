/*
 * Checks how the rows of all displays are boiled down to one status line and an attention flag. A
 * streamed display counts as ready whatever its state. Among the stuck ones, the first that is not
 * dimmed in software supplies the line, and only when all are dimmed does the line speak of
 * dimming.
 */
#include "Panel/AppStatus.h"

#include <gtest/gtest.h>

using namespace Lumivane;
using State = Capability::State;

namespace {

// The parameters are in another order than the fields of Row, which is built positionally, so keep
// the two in step when either changes.
AppStatus::Row row(State state, const QString& name, bool streamed = false, bool dimming = false)
{
    return { state, streamed, name, dimming };
}

struct LineCase
{
    const char* what;
    QList<AppStatus::Row> rows;
    QString line;
    bool attention;
};

} // namespace

TEST(AppStatusTest, LineAndAttention)
{
    // Attention stays on even when each stuck display is dimmed. With Left dimmed and Right
    // refusing, the line skips Left and names Right.
    const QList<LineCase> cases {
        { "no displays", {}, "No displays found", true },
        { "one built-in", { row(State::builtIn, "Built-in") }, "1 display ready", false },
        { "three answering", { row(State::full, "A"), row(State::writeOnly, "B"), row(State::builtIn, "C") },
            "3 displays ready", false },
        { "streamed and silent counts as ready", { row(State::unreachable, "Cast", true) }, "1 display ready",
            false },
        { "asleep", { row(State::full, "A"), row(State::asleep, "Desk") }, "Desk is asleep", true },
        { "refusing", { row(State::ddcDisabled, "Desk") }, "Desk is refusing brightness commands", true },
        { "unreachable", { row(State::unreachable, "Desk") }, "Desk cannot be reached", true },
        { "first dimmed, second refusing",
            { row(State::asleep, "Left", false, true), row(State::ddcDisabled, "Right") },
            "Right is refusing brightness commands", true },
        { "all dimmed",
            { row(State::asleep, "Left", false, true), row(State::unreachable, "Right", false, true) },
            "Dimming Left in software", true },
        { "first undimmed in order wins", { row(State::unreachable, "Left"), row(State::asleep, "Right") },
            "Left cannot be reached", true },
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AppStatus::line(c.rows), c.line);
        EXPECT_EQ(AppStatus::needsAttention(c.rows), c.attention);
    }
}

TEST(AppStatusTest, StuckRowsKeepOrderAndSkipStreamed)
{
    const QList<AppStatus::Row> rows { row(State::asleep, "A"), row(State::full, "B"),
        row(State::unreachable, "C", true), row(State::ddcDisabled, "D") };
    const QList<AppStatus::Row> stuck = AppStatus::stuckRows(rows);
    // Stops the test here on a wrong size, since the indexing below would run out of range.
    ASSERT_EQ(stuck.size(), 2);
    EXPECT_EQ(stuck[0].name, "A");
    EXPECT_EQ(stuck[1].name, "D");
}
