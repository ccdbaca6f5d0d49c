/*
 * Keeps a process-wide table of served paths and of the descriptors opened on them, and defines
 * open, ioctl, read, write and close so that calls on those descriptors reach an I2CLink
 * responder. An open on a served path registers the descriptor, an ioctl gives it a chip address,
 * and each write or read then goes through message(), which counts it, checks the bus lock and
 * picks the responder. Close drops the entry. Calls on other descriptors go on to the C library.
 * One mutex guards the tables and is not held while a responder runs.
 */
#include "FakeI2CDev.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <map>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace Lumivane::Testing {

namespace {

struct Node
{
    std::shared_ptr<I2CLink> responder;
    FakeI2CDev::Stats stats;
};

// Names its node by path, so a later serve() of the same path changes who answers on descriptors
// already open.
struct Descriptor
{
    QByteArray path;
    std::optional<std::uint32_t> chipAddress;
};

struct State
{
    std::mutex mutex;
    std::map<QByteArray, Node> nodes;
    std::map<int, Descriptor> descriptors;
};

// Built on first use, so a replaced open() called while globals are still being constructed finds
// it ready.
State& state()
{
    static State instance;
    return instance;
}

// RTLD_NEXT skips this program's own definition; a plain call by name would come back to the
// replacement.
template<typename Function>
Function real(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

using OpenFunction = int (*)(const char*, int, ...);
using IoctlFunction = int (*)(int, unsigned long, ...);
using ReadFunction = ssize_t (*)(int, void*, std::size_t);
using WriteFunction = ssize_t (*)(int, const void*, std::size_t);
using CloseFunction = int (*)(int);

int realOpen(const char* path, int flags, mode_t mode)
{
    static const auto function = real<OpenFunction>("open");
    return function(path, flags, mode);
}

// Whether any descriptor holds the node's flock: an exclusive try on a descriptor of our own fails.
bool isLocked(const QByteArray& path)
{
    // The probe uses the real open and close, so it is neither registered nor counted in the
    // node's figures.
    static const auto close = real<CloseFunction>("close");
    const int probe = realOpen(path.constData(), O_RDONLY | O_CLOEXEC, 0);
    if (probe < 0)
        return false;
    // A flock belongs to the open file description, so this fails even when the holder is in this
    // same process. If it succeeds, closing the probe gives the lock back.
    const bool locked = ::flock(probe, LOCK_EX | LOCK_NB) != 0;
    close(probe);
    return locked;
}

struct Message
{
    std::shared_ptr<I2CLink> responder;
    std::uint32_t chipAddress = 0;
};

// The responder and chip address of one message on a served descriptor, counted in the node's figures;
// nothing for any other descriptor.
std::optional<Message> message(int fd, bool isWrite)
{
    State& s = state();
    QByteArray path;
    {
        std::lock_guard lock(s.mutex);
        const auto descriptor = s.descriptors.find(fd);
        if (descriptor == s.descriptors.end())
            return std::nullopt;
        path = descriptor->second.path;
    }
    const bool locked = isLocked(path);

    // Looked up again because the mutex was free during the probe, and another thread may have
    // closed the descriptor or reset the tables.
    std::lock_guard lock(s.mutex);
    const auto descriptor = s.descriptors.find(fd);
    const auto node = s.nodes.find(path);
    if (descriptor == s.descriptors.end() || node == s.nodes.end())
        return std::nullopt;
    FakeI2CDev::Stats& stats = node->second.stats;
    ++(isWrite ? stats.writes : stats.reads);
    if (!locked)
        ++stats.unlockedMessages;
    // The message stays counted, but without a responder the caller fails it with ENXIO.
    if (!descriptor->second.chipAddress) {
        ++stats.unaddressedMessages;
        return Message { nullptr, 0 };
    }
    return Message { node->second.responder, *descriptor->second.chipAddress };
}

} // namespace

void FakeI2CDev::serve(const QByteArray& path, std::shared_ptr<I2CLink> responder)
{
    std::lock_guard lock(state().mutex);
    // Serving a path again replaces its responder and starts its figures from zero.
    state().nodes[path] = Node { std::move(responder), {} };
}

void FakeI2CDev::reset()
{
    std::lock_guard lock(state().mutex);
    state().nodes.clear();
    state().descriptors.clear();
}

FakeI2CDev::Stats FakeI2CDev::stats(const QByteArray& path)
{
    std::lock_guard lock(state().mutex);
    const auto node = state().nodes.find(path);
    return node == state().nodes.end() ? Stats() : node->second.stats;
}

} // namespace Lumivane::Testing

using namespace Lumivane::Testing;

namespace {

// A descriptor opened on a served node is an adapter from now on.
int openNode(const char* path, int flags, mode_t mode)
{
    const int fd = realOpen(path, flags, mode);
    if (fd < 0)
        return fd;
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Matched byte for byte: another spelling of the same file, such as a relative path, stays a
    // plain file.
    const auto node = s.nodes.find(QByteArray(path));
    if (node != s.nodes.end()) {
        s.descriptors[fd] = Descriptor { node->first, std::nullopt };
        ++node->second.stats.opens;
    }
    return fd;
}

} // namespace

#define LUMIVANE_FAKE_I2C_DEV_HIDDEN __attribute__((visibility("hidden")))

extern "C" {

LUMIVANE_FAKE_I2C_DEV_HIDDEN int open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    return openNode(path, flags, mode);
}

// What open() is called as where off_t is made 64 bits wide on request.
LUMIVANE_FAKE_I2C_DEV_HIDDEN int open64(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    return openNode(path, flags, mode);
}

LUMIVANE_FAKE_I2C_DEV_HIDDEN int ioctl(int fd, unsigned long request, ...) noexcept
{
    va_list arguments;
    va_start(arguments, request);
    void* const argument = va_arg(arguments, void*);
    va_end(arguments);
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        const auto descriptor = s.descriptors.find(fd);
        if (descriptor != s.descriptors.end()) {
            if (request != I2C_SLAVE && request != I2C_SLAVE_FORCE) {
                errno = ENOTTY;
                return -1;
            }
            // I2C_SLAVE carries the address in the argument itself, not behind a pointer.
            const auto address = reinterpret_cast<std::uintptr_t>(argument);
            // Seven-bit addresses only, as the driver takes without I2C_TENBIT.
            if (address > 0x7F) {
                errno = EINVAL;
                return -1;
            }
            descriptor->second.chipAddress = std::uint32_t(address);
            // The node is still there, since reset() clears both maps under one lock.
            s.nodes[descriptor->second.path].stats.chipAddresses.push_back(std::uint32_t(address));
            return 0;
        }
    }
    static const auto function = real<IoctlFunction>("ioctl");
    return function(fd, request, argument);
}

LUMIVANE_FAKE_I2C_DEV_HIDDEN ssize_t write(int fd, const void* buffer, std::size_t count)
{
    const std::optional<Message> sent = message(fd, true);
    if (!sent) {
        static const auto function = real<WriteFunction>("write");
        return function(fd, buffer, count);
    }
    // One message: the first byte is the data address, the rest its bytes.
    if (!sent->responder || count == 0) {
        // An empty write has no data address to send.
        errno = !sent->responder ? ENXIO : EINVAL;
        return -1;
    }
    const auto* bytes = static_cast<const char*>(buffer);
    const std::int32_t status = sent->responder->write(
        sent->chipAddress, std::uint8_t(bytes[0]), QByteArray(bytes + 1, qsizetype(count - 1)));
    if (status != 0) {
        // The responder's status becomes errno as it is, so it has to be an errno value.
        errno = status;
        return -1;
    }
    return ssize_t(count);
}

LUMIVANE_FAKE_I2C_DEV_HIDDEN ssize_t read(int fd, void* buffer, std::size_t count)
{
    const std::optional<Message> asked = message(fd, false);
    if (!asked) {
        static const auto function = real<ReadFunction>("read");
        return function(fd, buffer, count);
    }
    if (!asked->responder) {
        errno = ENXIO;
        return -1;
    }
    const Lumivane::I2CReadResult result = asked->responder->read(asked->chipAddress, int(count));
    if (result.status != 0) {
        errno = result.status;
        return -1;
    }
    // A short reply is filled up with zeros and still reported as full: 3 bytes for a count of 12
    // leave 9 zeros and return 12. A longer one is cut to count.
    const std::size_t received = std::min(count, std::size_t(result.bytes.size()));
    std::memcpy(buffer, result.bytes.constData(), received);
    std::memset(static_cast<char*>(buffer) + received, 0, count - received);
    return ssize_t(count);
}

LUMIVANE_FAKE_I2C_DEV_HIDDEN int close(int fd)
{
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        const auto descriptor = s.descriptors.find(fd);
        if (descriptor != s.descriptors.end()) {
            if (const auto node = s.nodes.find(descriptor->second.path); node != s.nodes.end())
                ++node->second.stats.closes;
            // Forgotten before the real close: once that returns, the number can go to another
            // thread's open(), whose new entry would be erased here instead.
            s.descriptors.erase(descriptor);
        }
    }
    static const auto function = real<CloseFunction>("close");
    return function(fd);
}

} // extern "C"
