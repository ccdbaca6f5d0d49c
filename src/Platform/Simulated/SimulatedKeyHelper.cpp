/*
 * Runs a KeyHelper on a thread of this process at one end of a socket pair and gives the caller
 * the other end. launch() makes the pair and a Running, which owns both ends, the helper and its
 * thread, and whose destruction ends them together. The owner's m_running, guarded by its mutex,
 * points at the helper launched last so that heldDevices() can ask it.
 */
#include "SimulatedKeyHelper.h"

#include "KeyHelper/KeyHelper.h"
#include "UniqueFd.h"

#include <array>
#include <sys/socket.h>
#include <thread>

namespace Lumivane {

class SimulatedKeyHelper::Running final : public KeyHelperLauncher::Connection
{
public:
    Running(SimulatedKeyHelper& owner, UniqueFd ours, UniqueFd theirs)
        : m_owner(owner)
        , m_ours(std::move(ours))
        , m_theirs(std::move(theirs))
        , m_helper(owner.m_devices, owner.m_session, m_theirs.get())
    {
        {
            std::lock_guard lock(m_owner.m_mutex);
            m_owner.m_running = &m_helper;
        }
        // As the helper's process ends, so its end of the socket closes when its run ends.
        m_thread = std::thread([this] {
            m_helper.run();
            m_theirs.reset();
        });
    }

    ~Running() override
    {
        // Closed before the join, so that the helper's end sees the hang-up while the join waits
        // for run() to return.
        m_ours.reset();
        m_thread.join();
        std::lock_guard lock(m_owner.m_mutex);
        // A later launch() may have put its own helper here, and that pointer must stay.
        if (m_owner.m_running == &m_helper)
            m_owner.m_running = nullptr;
    }

    int fd() const override { return m_ours.get(); }

private:
    SimulatedKeyHelper& m_owner;
    UniqueFd m_ours;
    UniqueFd m_theirs;
    // Declared after the descriptors because it is built from m_theirs, and members are
    // initialised in declaration order.
    KeyHelper m_helper;
    std::thread m_thread;
};

SimulatedKeyHelper::SimulatedKeyHelper(KeyDevices& devices)
    : m_devices(devices)
{ }

SimulatedKeyHelper::~SimulatedKeyHelper() = default;

std::unique_ptr<KeyHelperLauncher::Connection> SimulatedKeyHelper::launch()
{
    std::array<int, 2> ends {};
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends.data()) != 0)
        return nullptr;
    {
        std::lock_guard lock(m_mutex);
        ++m_launches;
    }
    return std::make_unique<Running>(*this, UniqueFd(ends[0]), UniqueFd(ends[1]));
}

QStringList SimulatedKeyHelper::heldDevices() const
{
    std::lock_guard lock(m_mutex);
    QStringList held;
    if (m_running) {
        for (const std::string& path : m_running->heldDevices())
            held << QString::fromStdString(path);
    }
    return held;
}

int SimulatedKeyHelper::launches() const
{
    std::lock_guard lock(m_mutex);
    return m_launches;
}

} // namespace Lumivane
