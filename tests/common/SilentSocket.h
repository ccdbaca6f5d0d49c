#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

// A socket at a sound server's address that takes connections and never answers, as a server that has
// hung, or hangs up on each at once. It takes none until it is let in; one that is never let in gives up
// at last and goes away, so that a client that waited on it is let go and the test can tell. It counts
// what it took, and when, and which of those the client closed.
class SilentSocket
{
public:
    enum class Taken
    {
        kept,
        hungUp,
    };

    explicit SilentSocket(const QString& path, bool letIn = true, Taken taken = Taken::kept)
        : m_path(QFile::encodeName(path))
        , m_taken(taken)
        , m_letIn(letIn)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        if (m_path.size() >= qsizetype(sizeof(address.sun_path)) || ::pipe2(m_stop, O_CLOEXEC) < 0)
            return;
        std::memcpy(address.sun_path, m_path.constData(), std::size_t(m_path.size()));
        m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::unlink(m_path.constData());
        if (m_socket < 0
            || ::bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) < 0)
            return;
        m_bound = true;
        if (::listen(m_socket, 16) == 0)
            m_thread = std::thread([this] { serve(); });
    }

    ~SilentSocket() { close(); }

    SilentSocket(const SilentSocket&) = delete;
    SilentSocket& operator=(const SilentSocket&) = delete;

    bool listening() const { return m_thread.joinable(); }

    void letIn()
    {
        {
            std::lock_guard lock(m_mutex);
            m_letIn = true;
        }
        m_changed.notify_all();
        poke();
    }

    // Hangs up on every connection and stops listening.
    void close()
    {
        if (m_thread.joinable()) {
            {
                std::lock_guard lock(m_mutex);
                m_closing = true;
            }
            m_changed.notify_all();
            poke();
            m_thread.join();
        }
        if (m_bound)
            ::unlink(m_path.constData());
        m_bound = false;
        for (int* fd : { &m_socket, &m_stop[0], &m_stop[1] }) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
    }

    int accepted() const
    {
        std::lock_guard lock(m_mutex);
        return int(m_tries.size());
    }
    // When each connection was taken.
    std::vector<std::chrono::steady_clock::time_point> tries() const
    {
        std::lock_guard lock(m_mutex);
        return m_tries;
    }
    int closedByClient() const
    {
        std::lock_guard lock(m_mutex);
        return m_closedByClient;
    }
    // Never let in, it gave up waiting.
    bool gaveUp() const
    {
        std::lock_guard lock(m_mutex);
        return m_gaveUp;
    }

private:
    void poke()
    {
        const char byte = 0;
        while (::write(m_stop[1], &byte, 1) < 0 && errno == EINTR) { }
    }

    void serve()
    {
        {
            // Long enough for any main thread that does not wait on the server; a bound, not a time
            // anything waits for.
            std::unique_lock lock(m_mutex);
            if (!m_changed.wait_for(
                    lock, std::chrono::seconds(20), [this] { return m_letIn || m_closing; })) {
                m_gaveUp = true;
                // Connections waiting to be taken are dropped with the socket: their clients see the end.
                ::close(m_socket);
                m_socket = -1;
                return;
            }
        }
        std::vector<int> connections;
        for (;;) {
            std::vector<pollfd> waits { { m_socket, POLLIN, 0 }, { m_stop[0], POLLIN, 0 } };
            for (const int connection : connections)
                waits.push_back({ connection, POLLIN, 0 });
            if (::poll(waits.data(), nfds_t(waits.size()), -1) < 0 && errno != EINTR)
                break;
            {
                std::lock_guard lock(m_mutex);
                if (m_closing)
                    break;
            }
            if (waits[1].revents != 0) {
                char byte;
                while (::read(m_stop[0], &byte, 1) < 0 && errno == EINTR) { }
            }
            // What a client sends is read and dropped, never answered.
            for (std::size_t i = 2; i < waits.size(); ++i) {
                if (waits[i].revents == 0)
                    continue;
                char buffer[512];
                const ssize_t got = ::read(waits[i].fd, buffer, sizeof(buffer));
                if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
                    ::close(waits[i].fd);
                    std::erase(connections, waits[i].fd);
                    std::lock_guard lock(m_mutex);
                    ++m_closedByClient;
                }
            }
            if (waits[0].revents & POLLIN) {
                const int connection = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
                if (connection >= 0) {
                    {
                        // Noted before a hang-up, so the client's next try comes after this moment by its
                        // whole wait.
                        std::lock_guard lock(m_mutex);
                        m_tries.push_back(std::chrono::steady_clock::now());
                    }
                    if (m_taken == Taken::hungUp)
                        ::close(connection);
                    else
                        connections.push_back(connection);
                }
            }
        }
        for (const int connection : connections)
            ::close(connection);
    }

    const QByteArray m_path;
    const Taken m_taken;
    int m_socket = -1;
    int m_stop[2] = { -1, -1 };
    bool m_bound = false;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_letIn = false;
    bool m_closing = false;
    bool m_gaveUp = false;
    std::vector<std::chrono::steady_clock::time_point> m_tries;
    int m_closedByClient = 0;
    std::thread m_thread;
};
