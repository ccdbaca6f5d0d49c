#include "SpawnedKeyHelper.h"

#include "KeyHelperInstall.h"
#include "UniqueFd.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

extern char** environ;

namespace Lumivane {

namespace {

class Child final : public KeyHelperLauncher::Connection
{
public:
    Child(UniqueFd socket, pid_t pid)
        : m_socket(std::move(socket))
        , m_pid(pid)
    { }

    ~Child() override
    {
        // Its end closed, the helper lets go of everything and ends. One stopped from the terminal, now
        // or before it ends, is woken to do so; a helper that runs is sent nothing.
        m_socket.reset();
        for (;;) {
            int status = 0;
            const pid_t waited = ::waitpid(m_pid, &status, WUNTRACED);
            if (waited < 0 && errno == EINTR)
                continue;
            if (waited != m_pid || !WIFSTOPPED(status))
                return;
            ::kill(m_pid, SIGCONT);
        }
    }

    int fd() const override { return m_socket.get(); }

private:
    UniqueFd m_socket;
    const pid_t m_pid;
};

} // namespace

SpawnedKeyHelper::SpawnedKeyHelper()
    : SpawnedKeyHelper(installedProgram())
{ }

SpawnedKeyHelper::SpawnedKeyHelper(std::string program)
    : m_program(std::move(program))
{ }

std::string SpawnedKeyHelper::installedProgram()
{
    return KeyHelperInstall::installedProgram().toStdString();
}

std::unique_ptr<KeyHelperLauncher::Connection> SpawnedKeyHelper::launch()
{
    std::array<int, 2> ends {};
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends.data()) != 0)
        return nullptr;
    UniqueFd ours(ends[0]);
    UniqueFd theirs(ends[1]);

    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0)
        return nullptr;
    // dup2 leaves the copy open across exec; every other descriptor of ours is close-on-exec.
    ::posix_spawn_file_actions_adddup2(&actions, theirs.get(), STDIN_FILENO);
    // The helper starts with every signal as the system has it, Ctrl+Z and its end among them.
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::array<char*, 2> arguments { const_cast<char*>(m_program.c_str()), nullptr };
    pid_t pid = -1;
    const int result
        = ::posix_spawn(&pid, m_program.c_str(), &actions, &attributes, arguments.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    if (result != 0)
        return nullptr;
    return std::make_unique<Child>(std::move(ours), pid);
}

} // namespace Lumivane
