#pragma once

#include "DDC.h"
#include "DDCReply.h"
#include "Platform/Clock.h"
#include "VCP.h"

#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace Lumivane {

class DisplayTransport;

// The DDC/CI conversation with one monitor: whole transactions over its link, paced, with every
// request written twice, replies waited for and unusable ones asked for again.
//
// Each operation queues its whole transaction on the session's own thread, strictly in the order the
// operations were called, and never interleaves two transactions; pauses block that thread, not the
// caller. A caller that stops waiting leaves its transaction to finish, and the next one runs after it.
// Sessions of different monitors run side by side.
class DDCSession
{
public:
    // The transport must not be null.
    DDCSession(std::shared_ptr<DisplayTransport> transport, Clock& clock, DDC config = DDC());
    // Closes the session.
    ~DDCSession();

    DDCSession(const DDCSession&) = delete;
    DDCSession& operator=(const DDCSession&) = delete;

    // Lets a transaction already on the wire finish, answers everything queued or asked later at once as
    // closed (a read as a transport failure, a write as not written), ends the session's thread and lets
    // go of the link. Its owner closes it before the clock goes, even while tasks still hold the session.
    void close();
    // For the way out: reads, and retries not yet on the wire, are answered at once as closed, and so is a
    // write whose turn comes at or after `writesUntil` (monotonic time on the session's clock); earlier
    // writes still go out.
    void windDown(Clock::Duration writesUntil);
    // Takes reads and writes again, as before windDown(); a closed session stays closed.
    void resume();
    // False once winding down or closed.
    bool takesReads() const;
    // False once past the time winding down gave the writes, or closing.
    bool takesWrites() const;
    // The value of the newest Set VCP Feature request for the code that the current link took.
    std::optional<std::uint16_t> lastWritten(std::uint8_t code) const;

    QString displayID() const;
    // Unknown until a read got a valid reply, a level or "unsupported" (true), or a null message or no
    // usable reply (false).
    std::optional<bool> readsAreAnswered() const;

    void tune(const DDC& config);
    // Moves the session to another link; what was learned about the old one is forgotten, but for the
    // pacing of requests when the new link is on the same bus.
    void replaceTransport(std::shared_ptr<DisplayTransport> transport);

    QCoro::Task<DDCReply> get(VCP code);
    QCoro::Task<DDCReply> get(std::uint8_t rawCode);
    // True when the request was written.
    QCoro::Task<bool> set(VCP code, std::uint16_t value);
    QCoro::Task<bool> set(std::uint8_t rawCode, std::uint16_t value, std::uint8_t source);
    // The monitor's capabilities string read in at most maxFragments fragments, or nothing.
    QCoro::Task<std::optional<QString>> capabilities(int maxFragments);
    // Writes, then reads back: true when the monitor reports the value within 2, false when it reports
    // another or the write failed, nothing when it cannot tell. Other transactions may run between the
    // write and the read; the task finishes, with nothing, when the session is closed meanwhile.
    QCoro::Task<std::optional<bool>> setAndVerify(VCP code, std::uint16_t value);

private:
    class Private;
    std::shared_ptr<Private> d;
};

} // namespace Lumivane
