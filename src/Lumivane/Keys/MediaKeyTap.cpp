#include "MediaKeyTap.h"

#include "Platform/InputAccess.h"
#include "Platform/PointerPosition.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace Lumivane {

using namespace KeyHelperProtocol;

namespace {

KeyHelperProtocol::Claims keysOf(const MediaKeyTapClaims& claims)
{
    KeyHelperProtocol::Claims keys;
    for (const MediaKey key : { MediaKey::brightnessUp, MediaKey::brightnessDown, MediaKey::volumeUp,
             MediaKey::volumeDown, MediaKey::mute }) {
        if (claims.needsPointer(key))
            keys.asked |= keyBit(key);
        else if (claims.takes(key, std::nullopt))
            keys.taken |= keyBit(key);
    }
    return keys;
}

} // namespace

MediaKeyTap::MediaKeyTap(KeyHelperLauncher& helper, PointerPosition& pointer, InputAccess& access,
    Handler handler, QObject* parent)
    : QObject(parent)
    , m_helper(helper)
    , m_pointer(pointer)
    , m_access(access)
    , m_handler(std::move(handler))
{ }

MediaKeyTap::~MediaKeyTap()
{
    // The reader asks the pointer and posts to this object until it has ended.
    stop();
}

bool MediaKeyTap::start()
{
    if (m_connection)
        return true;
    if (!m_access.isGranted())
        return false;
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0)
        return false;
    m_connection = m_helper.launch();
    if (!m_connection) {
        stop();
        return false;
    }
    m_settled = false;
    sendClaims(claims());
    // The helper may take a while to ask the login manager and make its pass-through keyboard: its first
    // report is not waited for here, so the launch goes on meanwhile.
    const std::uint64_t run = ++m_run;
    m_reader = std::thread([this, run] { read(run); });
    return true;
}

void MediaKeyTap::settle(std::uint64_t run, bool serving)
{
    // The report of a run stopped since settles nothing.
    if (run != m_run || !m_connection)
        return;
    m_settled = true;
    if (!serving)
        stop();
    Q_EMIT startSettled(serving);
}

void MediaKeyTap::stop()
{
    if (m_reader.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(m_wake, &one, sizeof(one));
        m_reader.join();
    }
    m_connection.reset();
    if (m_wake >= 0)
        ::close(m_wake);
    m_wake = -1;
    m_running.store(false);
}

bool MediaKeyTap::isStarted() const
{
    return m_connection != nullptr;
}

bool MediaKeyTap::isRunning() const
{
    return m_connection && m_running.load();
}

bool MediaKeyTap::isStarting() const
{
    return m_connection && !m_settled;
}

void MediaKeyTap::setClaims(Claims claims)
{
    {
        std::lock_guard lock(m_lock);
        m_claims = std::move(claims);
    }
    if (m_connection)
        sendClaims(this->claims());
}

MediaKeyTap::Claims MediaKeyTap::claims() const
{
    std::lock_guard lock(m_lock);
    return m_claims;
}

void MediaKeyTap::sendClaims(const Claims& claims)
{
    send(keysOf(claims));
}

void MediaKeyTap::send(const Request& request)
{
    const Record record = encode(request);
    // A full socket means a helper that no longer reads; it is let go of by its state, not waited for.
    [[maybe_unused]] const auto sent
        = ::send(m_connection->fd(), record.data(), record.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

void MediaKeyTap::read(std::uint64_t run)
{
    const int socket = m_connection->fd();
    bool reported = false;
    const auto setState = [this, run, &reported](std::optional<State> state) {
        m_running.store(state == State::holding || state == State::waiting);
        if (std::exchange(reported, true))
            return;
        QMetaObject::invokeMethod(
            this,
            [this, run, serving = state == State::holding || state == State::waiting] {
                settle(run, serving);
            },
            Qt::QueuedConnection);
    };
    for (;;) {
        pollfd fds[] = { { m_wake, POLLIN, 0 }, { socket, POLLIN, 0 } };
        if (::poll(fds, std::size(fds), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents != 0)
            return;
        Record record {};
        const ssize_t got = ::recv(socket, record.data(), record.size(), MSG_DONTWAIT | MSG_TRUNC);
        // A helper that ended with a record of ours unread resets the connection: that is said once, and
        // the reports it sent before are read after it.
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNRESET))
            continue;
        if (got <= 0)
            break;
        const auto report = decodeReport(std::span(record.data(), std::size_t(got)));
        if (!report)
            continue;
        if (const auto* state = std::get_if<State>(&*report)) {
            setState(*state);
            continue;
        }
        const auto& press = std::get<Press>(*report);
        const Claims snapshot = claims();
        std::optional<QPointF> pointer;
        if (snapshot.needsPointer(press.key))
            pointer = m_pointer.location();
        const bool take = snapshot.takes(press.key, pointer);
        if (press.press != 0)
            send(Answer { press.press, take });
        if (!take)
            continue;
        QMetaObject::invokeMethod(
            this,
            [this, key = press.key, modifiers = press.modifiers, pointer] {
                m_handler(key, modifiers, pointer);
            },
            Qt::QueuedConnection);
    }
    // The helper ended.
    setState(std::nullopt);
}

} // namespace Lumivane
