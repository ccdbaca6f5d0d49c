/*
 * Lets a test play the key helper: `launch` gives the program one end of a socket pair and keeps
 * the other, on which `report` and `nextRequest` then speak. `launch` has to come first, since
 * both use the kept end.
 */
#pragma once

#include "KeyHelper/KeyHelperProtocol.h"
#include "KeyTap/UniqueFd.h"
#include "Platform/KeyHelperLauncher.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <sys/socket.h>

namespace Lumivane::Testing {

// A key helper that says nothing until the test speaks for it, over the same kind of socket pair.
class QuietKeyHelper final : public KeyHelperLauncher
{
public:
    std::unique_ptr<Connection> launch() override
    {
        ++m_launches;
        int ends[2];
        // SOCK_SEQPACKET keeps message boundaries, so one `recv` below yields one record.
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
            return nullptr;
        m_helperEnd = UniqueFd(ends[1]);
        return std::make_unique<End>(UniqueFd(ends[0]));
    }

    void report(const KeyHelperProtocol::Report& report) const
    {
        const KeyHelperProtocol::Record record = KeyHelperProtocol::encode(report);
        // MSG_NOSIGNAL turns a closed peer into a failed send instead of a SIGPIPE that ends the
        // test program. A failed ASSERT leaves only this method; the test goes on.
        ASSERT_EQ(
            ::send(m_helperEnd.get(), record.data(), record.size(), MSG_NOSIGNAL), ssize_t(record.size()));
    }

    // The program's next request; none when nothing comes for a few seconds.
    std::optional<KeyHelperProtocol::Request> nextRequest() const
    {
        pollfd ready { m_helperEnd.get(), POLLIN, 0 };
        if (::poll(&ready, 1, 5000) != 1)
            return std::nullopt;
        KeyHelperProtocol::Record record {};
        const ssize_t got = ::recv(m_helperEnd.get(), record.data(), record.size(), 0);
        // Zero means the program has closed its end.
        if (got <= 0)
            return std::nullopt;
        return KeyHelperProtocol::decodeRequest(std::span(record.data(), std::size_t(got)));
    }

    int launches() const { return m_launches; }

private:
    class End final : public Connection
    {
    public:
        explicit End(UniqueFd fd)
            : m_fd(std::move(fd))
        { }
        int fd() const override { return m_fd.get(); }

    private:
        UniqueFd m_fd;
    };

    UniqueFd m_helperEnd;
    int m_launches = 0;
};

} // namespace Lumivane::Testing
