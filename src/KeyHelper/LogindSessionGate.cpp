#include "LogindSessionGate.h"

#include "KeyDevices.h"

#include <cstdint>
#include <optional>
#include <string>
#include <systemd/sd-bus.h>
#include <unistd.h>
#include <utility>

namespace Lumivane {

namespace {

constexpr const char* logind = "org.freedesktop.login1";
constexpr const char* sessionInterface = "org.freedesktop.login1.Session";

// Owns what one call gives back.
struct Reply
{
    ~Reply()
    {
        sd_bus_error_free(&error);
        sd_bus_message_unref(message);
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* message = nullptr;
};

// Notes a change of the session in the flag it was given.
int noteChange(sd_bus_message*, void* changed, sd_bus_error*)
{
    *static_cast<bool*>(changed) = true;
    return 0;
}

std::optional<uid_t> userOf(sd_bus* bus, const char* session)
{
    Reply reply;
    std::uint32_t uid = 0;
    const char* path = nullptr;
    if (sd_bus_get_property(
            bus, logind, session, sessionInterface, "User", &reply.error, &reply.message, "(uo)")
            < 0
        || sd_bus_message_read(reply.message, "(uo)", &uid, &path) < 0)
        return std::nullopt;
    return uid_t(uid);
}

// Empty for a session without a seat.
std::optional<std::string> seatOf(sd_bus* bus, const char* session)
{
    Reply reply;
    const char* seat = nullptr;
    const char* path = nullptr;
    if (sd_bus_get_property(
            bus, logind, session, sessionInterface, "Seat", &reply.error, &reply.message, "(so)")
            < 0
        || sd_bus_message_read(reply.message, "(so)", &seat, &path) < 0 || !seat)
        return std::nullopt;
    return std::string(seat);
}

std::optional<bool> flagOf(sd_bus* bus, const char* session, const char* name)
{
    Reply reply;
    int value = 0;
    if (sd_bus_get_property_trivial(bus, logind, session, sessionInterface, name, &reply.error, 'b', &value)
        < 0)
        return std::nullopt;
    return value != 0;
}

} // namespace

LogindSessionGate::LogindSessionGate(uid_t caller)
    : m_caller(caller)
{
    // sd-bus reads the bus address with secure_getenv(): a set-id helper always gets the system's.
    if (sd_bus_open_system(&m_bus) < 0) {
        m_bus = nullptr;
        return;
    }
    Reply session;
    const char* path = nullptr;
    if (sd_bus_call_method(m_bus, logind, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
            "GetSessionByPID", &session.error, &session.message, "u", std::uint32_t(::getpid()))
            < 0
        || sd_bus_message_read(session.message, "o", &path) < 0) {
        close();
        return;
    }
    if (userOf(m_bus, path) != m_caller) {
        close();
        return;
    }
    // Whatever changes, the state is asked again.
    if (sd_bus_match_signal(m_bus, &m_changes, logind, path, "org.freedesktop.DBus.Properties",
            "PropertiesChanged", noteChange, &m_changed)
        < 0) {
        close();
        return;
    }
    m_session = path;
}

LogindSessionGate::~LogindSessionGate()
{
    close();
}

std::optional<bool> LogindSessionGate::isActive()
{
    if (!m_bus || m_session.empty())
        return std::nullopt;
    // Every condition is asked again on each change: any of them failing lets go.
    const auto user = userOf(m_bus, m_session.c_str());
    const auto seat = seatOf(m_bus, m_session.c_str());
    const auto remote = flagOf(m_bus, m_session.c_str(), "Remote");
    const auto active = flagOf(m_bus, m_session.c_str(), "Active");
    if (!user || !seat || !remote || !active)
        return std::nullopt;
    // A session without a seat has an empty one here.
    return *user == m_caller && *seat == keyboardSeat && !*remote && *active;
}

int LogindSessionGate::changesFd()
{
    return m_bus ? sd_bus_get_fd(m_bus) : -1;
}

bool LogindSessionGate::consumeChanges()
{
    if (!m_bus)
        return false;
    // A call reads off the socket whatever came before its answer, so a change may wait in sd-bus's
    // queue with nothing left to make the socket readable.
    int result = 0;
    while ((result = sd_bus_process(m_bus, nullptr)) > 0) { }
    // The bus is gone: nothing says the session is in front any more.
    if (result < 0) {
        close();
        return true;
    }
    return std::exchange(m_changed, false);
}

void LogindSessionGate::close()
{
    m_changes = sd_bus_slot_unref(m_changes);
    m_bus = sd_bus_flush_close_unref(m_bus);
    m_session.clear();
}

} // namespace Lumivane
