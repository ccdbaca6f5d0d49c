/*
 * Gives a descriptor a single, move-only owner, with -1 standing for none.
 */
#pragma once

#include <unistd.h>
#include <utility>

namespace Lumivane {

// Owns one file descriptor and closes it when it goes.
class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd)
        : m_fd(fd)
    { }
    ~UniqueFd() { reset(); }

    UniqueFd(UniqueFd&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    { }
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        // Without this check a self-move would close the descriptor and end up holding -1.
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }

    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        // Cleared so that a later reset() or the destructor does not close a number the system may
        // have given out again.
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

} // namespace Lumivane
