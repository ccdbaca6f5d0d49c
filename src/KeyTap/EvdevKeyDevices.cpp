#include "EvdevKeyDevices.h"

#include <algorithm>
#include <array>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <linux/input.h>
#include <linux/uinput.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace Lumivane {

namespace {

constexpr std::uint16_t sinkVendor = 0x1209;
constexpr std::uint16_t sinkProduct = 0x4c56;
// The lock lights the pass-through keyboard offers the desktop.
constexpr std::array sinkLights { LED_NUML, LED_CAPSL, LED_SCROLLL, LED_COMPOSE, LED_KANA };

// The handler can reach nothing but this; -1 while no one watches for Ctrl+Z.
volatile sig_atomic_t suspendWriteEnd = -1;

extern "C" void onSuspendRequest(int)
{
    const int saved = errno;
    const char byte = 1;
    if (suspendWriteEnd >= 0) [[maybe_unused]]
        const ssize_t written = ::write(suspendWriteEnd, &byte, 1);
    errno = saved;
}

// One EVIOCGBIT or EVIOCGKEY answer as a bit set.
template<std::size_t N>
std::optional<std::bitset<N>> readBits(int fd, unsigned long request)
{
    constexpr std::size_t bitsPerLong = sizeof(unsigned long) * CHAR_BIT;
    std::array<unsigned long, (N + bitsPerLong - 1) / bitsPerLong> words {};
    if (::ioctl(fd, request, words.data()) < 0)
        return std::nullopt;
    std::bitset<N> bits;
    for (std::size_t i = 0; i < N; ++i) {
        if ((words[i / bitsPerLong] >> (i % bitsPerLong)) & 1UL)
            bits.set(i);
    }
    return bits;
}

template<std::size_t N>
std::bitset<N> bitsOf(int fd, int type)
{
    constexpr std::size_t bitsPerLong = sizeof(unsigned long) * CHAR_BIT;
    constexpr auto bytes = ((N + bitsPerLong - 1) / bitsPerLong) * sizeof(unsigned long);
    return readBits<N>(fd, EVIOCGBIT(type, bytes)).value_or(std::bitset<N> {});
}

class EvdevKeyDevice final : public KeyDevice
{
public:
    EvdevKeyDevice(std::string path, std::string name, KeyCapabilities capabilities, UniqueFd fd)
        : m_path(std::move(path))
        , m_name(std::move(name))
        , m_capabilities(capabilities)
        , m_fd(std::move(fd))
    { }

    std::string path() const override { return m_path; }
    std::string name() const override { return m_name; }
    const KeyCapabilities& capabilities() const override { return m_capabilities; }
    int fd() const override { return m_fd.get(); }
    bool grab() override { return ::ioctl(m_fd.get(), EVIOCGRAB, 1) == 0; }
    bool write(std::span<const InputEvent> events) override
    {
        return InputEventIO::write(m_fd.get(), events);
    }
    void release() override { ::ioctl(m_fd.get(), EVIOCGRAB, 0); }
    InputEventIO::ReadStatus read(std::vector<InputEvent>& out) override
    {
        return InputEventIO::readAvailable(m_fd.get(), out);
    }
    std::optional<std::bitset<KEY_CNT>> heldKeys() const override
    {
        constexpr std::size_t bitsPerLong = sizeof(unsigned long) * CHAR_BIT;
        constexpr auto bytes = ((KEY_CNT + bitsPerLong - 1) / bitsPerLong) * sizeof(unsigned long);
        return readBits<KEY_CNT>(m_fd.get(), EVIOCGKEY(bytes));
    }

private:
    std::string m_path;
    std::string m_name;
    KeyCapabilities m_capabilities;
    UniqueFd m_fd;
};

class UinputKeySink final : public KeySink
{
public:
    UinputKeySink(KeyCapabilities capabilities, UniqueFd fd)
        : m_capabilities(capabilities)
        , m_fd(std::move(fd))
    { }
    ~UinputKeySink() override { ::ioctl(m_fd.get(), UI_DEV_DESTROY); }

    const KeyCapabilities& capabilities() const override { return m_capabilities; }
    std::chrono::milliseconds settleTime() const override { return EvdevKeyDevices::sinkSettleTime(); }
    bool write(std::span<const InputEvent> events) override
    {
        return InputEventIO::write(m_fd.get(), events);
    }
    int feedbackFd() const override { return m_fd.get(); }
    InputEventIO::ReadStatus readFeedback(std::vector<InputEvent>& out) override
    {
        return InputEventIO::readAvailable(m_fd.get(), out);
    }

private:
    KeyCapabilities m_capabilities;
    UniqueFd m_fd;
};

} // namespace

EvdevKeyDevices::EvdevKeyDevices(std::string devices, std::string udevData)
    : m_devices(std::move(devices))
    , m_udevData(std::move(udevData))
{ }

EvdevKeyDevices::~EvdevKeyDevices()
{
    unwatchSuspendRequests();
}

std::string EvdevKeyDevices::sinkName()
{
    return "Lumivane pass-through keyboard";
}

std::vector<std::string> EvdevKeyDevices::devicePaths()
{
    const std::string input = m_devices + "/input";
    std::vector<std::string> paths;
    DIR* folder = ::opendir(input.c_str());
    if (!folder)
        return paths;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name(entry->d_name);
        if (name.starts_with("event") && entry->d_type != DT_DIR)
            paths.push_back(input + "/" + entry->d_name);
    }
    ::closedir(folder);
    std::sort(paths.begin(), paths.end());
    return paths;
}

// udev keeps what it knows of a device in a file named after its device number, with a line
// "E:ID_SEAT=seat1" when a rule gave it a seat; libudev reads the same file. The kernel's own uevent file in
// sysfs never has it: the seat is udev's. A record without such a line is the seat no rule gave: seat0.
// udev sets a new node's group and mode before it writes the record, so until the record is there the
// seat is not known.
std::string EvdevKeyDevices::seat(const std::string& path)
{
    struct stat node
    {
    };
    if (::stat(path.c_str(), &node) != 0)
        return {};
    const std::string record
        = m_udevData + "/c" + std::to_string(major(node.st_rdev)) + ":" + std::to_string(minor(node.st_rdev));
    std::ifstream file(record);
    if (!file.is_open())
        return {};
    constexpr std::string_view prefix = "E:ID_SEAT=";
    for (std::string line; std::getline(file, line);) {
        if (line.starts_with(prefix) && line.size() > prefix.size())
            return line.substr(prefix.size());
    }
    return std::string(keyboardSeat);
}

std::unique_ptr<KeyDevice> EvdevKeyDevices::open(const std::string& path)
{
    // Written to only for its lock lights, which a device opened for reading alone does without.
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (!fd.isValid())
        fd = UniqueFd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.isValid())
        return nullptr;
    input_id id {};
    if (::ioctl(fd.get(), EVIOCGID, &id) == 0 && id.bustype == BUS_VIRTUAL && id.vendor == sinkVendor
        && id.product == sinkProduct)
        return nullptr;
    std::array<char, 256> name {};
    if (::ioctl(fd.get(), EVIOCGNAME(name.size() - 1), name.data()) < 0)
        name[0] = '\0';
    if (name.data() == sinkName())
        return nullptr;

    KeyCapabilities capabilities;
    capabilities.types = bitsOf<EV_CNT>(fd.get(), 0);
    if (capabilities.types.test(EV_KEY))
        capabilities.keys = bitsOf<KEY_CNT>(fd.get(), EV_KEY);
    if (capabilities.types.test(EV_REL))
        capabilities.relative = bitsOf<REL_CNT>(fd.get(), EV_REL);
    if (capabilities.types.test(EV_MSC))
        capabilities.misc = bitsOf<MSC_CNT>(fd.get(), EV_MSC);
    return std::make_unique<EvdevKeyDevice>(path, std::string(name.data()), capabilities, std::move(fd));
}

std::unique_ptr<KeySink> EvdevKeyDevices::createSink(const KeyCapabilities& capabilities)
{
    const std::string path = m_devices + "/uinput";
    // Read for the lock lights the desktop sets.
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (!fd.isValid())
        return nullptr;
    auto set
        = [&](unsigned long request, std::size_t code) { return ::ioctl(fd.get(), request, int(code)) == 0; };
    bool ok = true;
    for (std::size_t type = 0; type < EV_CNT; ++type) {
        if (capabilities.types.test(type) && type != EV_LED && type != EV_REP)
            ok = ok && set(UI_SET_EVBIT, type);
    }
    for (std::size_t key = 0; key < KEY_CNT && ok; ++key) {
        if (capabilities.keys.test(key))
            ok = set(UI_SET_KEYBIT, key);
    }
    for (std::size_t axis = 0; axis < REL_CNT && ok; ++axis) {
        if (capabilities.relative.test(axis))
            ok = set(UI_SET_RELBIT, axis);
    }
    for (std::size_t code = 0; code < MSC_CNT && ok; ++code) {
        if (capabilities.misc.test(code))
            ok = set(UI_SET_MSCBIT, code);
    }
    if (capabilities.types.test(EV_LED)) {
        for (const int light : sinkLights)
            ok = ok && set(UI_SET_LEDBIT, std::size_t(light));
    }
    uinput_setup setup {};
    setup.id.bustype = BUS_VIRTUAL;
    setup.id.vendor = sinkVendor;
    setup.id.product = sinkProduct;
    setup.id.version = 1;
    const std::string name = sinkName();
    std::strncpy(setup.name, name.c_str(), UINPUT_MAX_NAME_SIZE - 1);
    if (!ok || ::ioctl(fd.get(), UI_DEV_SETUP, &setup) < 0 || ::ioctl(fd.get(), UI_DEV_CREATE) < 0)
        return nullptr;
    KeyCapabilities declared = capabilities;
    declared.types.reset(EV_REP);
    return std::make_unique<UinputKeySink>(declared, std::move(fd));
}

int EvdevKeyDevices::changesFd()
{
    if (!m_changesTried) {
        m_changesTried = true;
        UniqueFd fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
        const std::string input = m_devices + "/input";
        // A device node appears, goes, or gets its access rights from udev a moment after it appears.
        if (fd.isValid()
            && ::inotify_add_watch(fd.get(), input.c_str(), IN_CREATE | IN_DELETE | IN_ATTRIB) >= 0) {
            // udev writes a device's record after that, into a new file it renames into place, and
            // rewrites or removes it as the device's seat changes or the device goes.
            ::inotify_add_watch(
                fd.get(), m_udevData.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM);
            m_changes = std::move(fd);
        }
    }
    return m_changes.isValid() ? m_changes.get() : -1;
}

void EvdevKeyDevices::consumeChanges()
{
    alignas(inotify_event) char buffer[4096];
    while (::read(m_changes.get(), buffer, sizeof(buffer)) > 0) { }
}

std::chrono::milliseconds EvdevKeyDevices::sinkSettleTime()
{
    return std::chrono::milliseconds(1000);
}

int EvdevKeyDevices::watchSuspendRequests()
{
    if (m_suspendRead.isValid())
        return m_suspendRead.get();
    // One watcher in the process: the signal's handler is the process's.
    if (suspendWriteEnd >= 0)
        return -1;
    // A process that ignores Ctrl+Z, as the installed helper does, is never stopped by it; a handler
    // would undo that.
    struct sigaction current
    {
    };
    if (::sigaction(SIGTSTP, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
        return -1;
    std::array<int, 2> ends {};
    if (::pipe2(ends.data(), O_NONBLOCK | O_CLOEXEC) != 0)
        return -1;
    m_suspendRead = UniqueFd(ends[0]);
    m_suspendWrite = UniqueFd(ends[1]);
    suspendWriteEnd = m_suspendWrite.get();
    struct sigaction action
    {
    };
    action.sa_handler = onSuspendRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTSTP, &action, &m_previousSuspend);
    return m_suspendRead.get();
}

void EvdevKeyDevices::unwatchSuspendRequests()
{
    if (!m_suspendRead.isValid())
        return;
    ::sigaction(SIGTSTP, &m_previousSuspend, nullptr);
    suspendWriteEnd = -1;
    char byte = 0;
    const bool pending = ::read(m_suspendRead.get(), &byte, 1) > 0;
    m_suspendRead = UniqueFd();
    m_suspendWrite = UniqueFd();
    if (pending)
        ::raise(SIGTSTP);
}

void EvdevKeyDevices::suspend()
{
    char bytes[16];
    while (::read(m_suspendRead.get(), bytes, sizeof(bytes)) > 0) { }
    // Returns once the process has been continued.
    ::raise(SIGSTOP);
}

} // namespace Lumivane
