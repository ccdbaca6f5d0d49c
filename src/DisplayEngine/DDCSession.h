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
// Each operation queues its whole transaction on the session's own thread and never interleaves two
// transactions; pauses block that thread, not the caller. Writes go on the wire in the order they were
// called, ahead of reads still queued, and reads in the order they were called: a level asked for does not
// wait behind background reads. A caller that stops waiting leaves its transaction to finish, and the
// next one runs after it. Sessions of different monitors run side by side.
class DDCSession
{
    class Private;

public:
    // While one is kept, queued reads wait and writes go on, so that a run of levels the user asked for
    // lands with no read between its writes. Reads the session turns away are still answered at once.
    class WritesFirst
    {
    public:
        // Holds nothing.
        WritesFirst() = default;
        ~WritesFirst();
        WritesFirst(WritesFirst&& other) noexcept;
        WritesFirst& operator=(WritesFirst&& other) noexcept;
        WritesFirst(const WritesFirst&) = delete;
        WritesFirst& operator=(const WritesFirst&) = delete;

    private:
        friend class DDCSession;
        explicit WritesFirst(std::shared_ptr<Private> session);
        std::shared_ptr<Private> d;
    };

    // The transport must not be null.
    DDCSession(std::shared_ptr<DisplayTransport> transport, Clock& clock, DDC config = DDC());
    // Closes the session.
    ~DDCSession();

    DDCSession(const DDCSession&) = delete;
    DDCSession& operator=(const DDCSession&) = delete;

    // Lets a write already on the wire finish and a read stop at its next step, answers everything queued or
    // asked later at once as closed (a read as a transport failure, a write as not written), ends the
    // session's thread and lets go of the link. Its owner closes it before the clock goes, even while tasks
    // still hold the session.
    void close();
    // For the way out: reads are answered at once as closed, and a read on the wire puts nothing more on it
    // (no copy of its request, no reply read, no retry). A write whose turn comes at or after `writesUntil`
    // (monotonic time on the session's clock) is answered as closed too; earlier writes, and a write
    // begun, go out whole.
    void windDown(Clock::Duration writesUntil);
    // Takes reads and writes again, as before windDown(); a closed session stays closed.
    void resume();
    // False once winding down or closed.
    bool takesReads() const;
    // False once past the time winding down gave the writes, or closing.
    bool takesWrites() const;
    // The value of the newest Set VCP Feature request for the code that the current link took.
    std::optional<std::uint16_t> lastWritten(std::uint8_t code) const;

    WritesFirst writesFirst();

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
    std::shared_ptr<Private> d;
};

} // namespace Lumivane
