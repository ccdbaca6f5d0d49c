#include "KeyHelper.h"

#include "KeyDevices.h"
#include "SessionGate.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Lumivane {

using namespace KeyHelperProtocol;

KeyHelper::KeyHelper(
    KeyDevices& devices, SessionGate& session, int caller, std::chrono::milliseconds answerTime)
    : m_tap(devices)
    , m_session(session)
    , m_caller(caller)
    , m_answerTime(answerTime)
    , m_ended(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    , m_holdingChanged(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{ }

KeyHelper::~KeyHelper()
{
    m_tap.stop();
    for (const int fd : { m_ended, m_holdingChanged }) {
        if (fd >= 0)
            ::close(fd);
    }
}

KeyHelper::Outcome KeyHelper::run()
{
    if (!m_session.isActive().value_or(false) || m_ended < 0 || m_holdingChanged < 0)
        return refuse();
    // Nothing is held before the caller has said what it claims.
    if (const auto end = awaitClaims())
        return *end;
    // A started tap says itself whether it holds anything, once it has tried.
    if (!m_session.isActive().value_or(false))
        return refuse();
    if (!startTap()) {
        tell(State::failed);
        return Outcome::failed;
    }

    for (;;) {
        // A change read while the session was last asked is taken before sleeping.
        if (!m_session.consumeChanges()) {
            pollfd fds[] = {
                { m_caller, POLLIN, 0 },
                { m_session.changesFd(), POLLIN, 0 },
                { m_ended, POLLIN, 0 },
                { m_holdingChanged, POLLIN, 0 },
            };
            if (::poll(fds, std::size(fds), -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            if (fds[0].revents != 0 && !readRequests())
                break;
            if (fds[2].revents != 0) {
                stopTap();
                tell(State::failed);
                return Outcome::failed;
            }
            if (fds[3].revents != 0)
                tellHolding();
            if (fds[1].revents == 0 || !m_session.consumeChanges())
                continue;
        }
        // A login manager that cannot be asked any more no longer says the session is in front.
        if (!m_session.isActive().value_or(false)) {
            stopTap();
            return refuse();
        }
    }
    stopTap();
    return Outcome::callerGone;
}

KeyHelper::Outcome KeyHelper::refuse()
{
    tell(State::refused);
    return Outcome::refused;
}

bool KeyHelper::startTap()
{
    {
        std::lock_guard lock(m_answerMutex);
        m_answering = true;
    }
    return m_tap.start(*this);
}

void KeyHelper::stopTap()
{
    {
        // A press waiting for its answer passes at once: nobody reads the answer while the reader ends.
        std::lock_guard lock(m_answerMutex);
        m_answering = false;
        m_answered.notify_all();
    }
    m_tap.stop();
    // Whatever the stopped tap said last is past.
    std::uint64_t count = 0;
    [[maybe_unused]] const auto taken = ::read(m_holdingChanged, &count, sizeof(count));
    m_holding.store(false);
}

std::vector<std::string> KeyHelper::heldDevices() const
{
    return m_tap.heldDevices();
}

std::optional<KeyHelper::Outcome> KeyHelper::awaitClaims()
{
    while (!m_claimed) {
        if (!m_session.consumeChanges()) {
            pollfd fds[] = {
                { m_caller, POLLIN, 0 },
                { m_session.changesFd(), POLLIN, 0 },
            };
            if (::poll(fds, std::size(fds), -1) < 0) {
                if (errno == EINTR)
                    continue;
                return Outcome::callerGone;
            }
            if (fds[0].revents != 0 && !readRequests())
                return Outcome::callerGone;
            if (fds[1].revents == 0 || !m_session.consumeChanges())
                continue;
        }
        // Not claimed yet, a helper still ends with its session's turn at the front.
        if (!m_session.isActive().value_or(false))
            return refuse();
    }
    return std::nullopt;
}

bool KeyHelper::readRequests()
{
    for (;;) {
        std::array<std::uint8_t, recordSize * 2> buffer {};
        // With MSG_TRUNC the length is the datagram's own, so a longer one is seen and dropped whole.
        const ssize_t got = ::recv(m_caller, buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        if (got == 0)
            return false;
        if (std::size_t(got) > buffer.size())
            continue;
        const auto request = decodeRequest(std::span(buffer.data(), std::size_t(got)));
        if (!request)
            continue;
        if (const auto* claims = std::get_if<Claims>(&*request)) {
            m_taken.store(claims->taken);
            m_asked.store(claims->asked);
            m_claimed = true;
            continue;
        }
        const auto& answer = std::get<Answer>(*request);
        std::lock_guard lock(m_answerMutex);
        if (m_waitingFor != 0 && answer.press == m_waitingFor) {
            m_answer = answer.take;
            m_waitingFor = 0;
            m_answered.notify_all();
        }
    }
}

void KeyHelper::tell(State state)
{
    if (m_told == state)
        return;
    m_told = state;
    report(state);
}

void KeyHelper::tellHolding()
{
    std::uint64_t count = 0;
    if (::read(m_holdingChanged, &count, sizeof(count)) != ssize_t(sizeof(count)))
        return;
    tell(m_holding.load() ? State::holding : State::waiting);
}

void KeyHelper::holdingChanged(bool holding)
{
    m_holding.store(holding);
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(m_holdingChanged, &one, sizeof(one));
}

void KeyHelper::report(const Report& report)
{
    const Record record = encode(report);
    std::lock_guard lock(m_writeMutex);
    // Never waits: a caller that does not read loses reports, but never holds the keyboard.
    [[maybe_unused]] const auto sent
        = ::send(m_caller, record.data(), record.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

bool KeyHelper::take(const MediaKeyPress& press)
{
    const KeySet bit = keyBit(press.key);
    if ((m_taken.load() & bit) != 0 || press.repeat) {
        // The repeat of a key taken before is taken whatever the claims say now; the caller hears of it
        // only while it claims the key.
        if (((m_taken.load() | m_asked.load()) & bit) != 0)
            report(Press { press.key, press.repeat, press.modifiers, 0 });
        return true;
    }
    if ((m_asked.load() & bit) == 0)
        return false;

    std::unique_lock lock(m_answerMutex);
    if (!m_answering)
        return false;
    m_lastPress = m_lastPress == UINT32_MAX ? 1 : m_lastPress + 1;
    const std::uint32_t id = m_lastPress;
    m_waitingFor = id;
    m_answer.reset();
    lock.unlock();
    report(Press { press.key, false, press.modifiers, id });
    lock.lock();
    m_answered.wait_for(lock, m_answerTime, [&] { return m_answer.has_value() || !m_answering; });
    m_waitingFor = 0;
    return m_answer.value_or(false);
}

void KeyHelper::ended()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(m_ended, &one, sizeof(one));
}

} // namespace Lumivane
