#include "LogindSessionGate.h"

#include <cstdint>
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

} // namespace

LogindSessionGate::LogindSessionGate(uid_t caller)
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
    Reply user;
    std::uint32_t uid = 0;
    const char* userPath = nullptr;
    if (sd_bus_get_property(m_bus, logind, path, sessionInterface, "User", &user.error, &user.message, "(uo)")
            < 0
        || sd_bus_message_read(user.message, "(uo)", &uid, &userPath) < 0 || uid != caller) {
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
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int active = 0;
    const int result = sd_bus_get_property_trivial(
        m_bus, logind, m_session.c_str(), sessionInterface, "Active", &error, 'b', &active);
    sd_bus_error_free(&error);
    if (result < 0)
        return std::nullopt;
    return active != 0;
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
