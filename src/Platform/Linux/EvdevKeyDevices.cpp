/*
 * Lists the event nodes of the input folder, opens them as grabbable key devices and builds a
 * uinput keyboard that events can be written back through. Opening a device reads its capability
 * bits once into a KeyCapabilities; createSink takes such a value to declare what the new keyboard
 * can send. Both sides share one identity: createSink stamps the vendor, product and name that
 * open refuses, so the keyboard made here never comes back as a source. An inotify descriptor, set
 * up on first use, signals changes in the folder, and consumeChanges drains it.
 */
#include "EvdevKeyDevices.h"

#include <QDir>
#include <QFile>
#include <array>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <linux/input.h>
#include <linux/uinput.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>

namespace Lumivane {

namespace {

constexpr std::uint16_t sinkVendor = 0x1209;
constexpr std::uint16_t sinkProduct = 0x4c56;

// One EVIOCGBIT or EVIOCGKEY answer as a bit set.
template<std::size_t N>
std::optional<std::bitset<N>> readBits(int fd, unsigned long request)
{
    constexpr std::size_t bitsPerLong = sizeof(unsigned long) * CHAR_BIT;
    // Rounded up to whole longs, the unit of the kernel's bitmap: with 64-bit longs the 768 key
    // codes take 12 words. The zero fill matters because the kernel may answer with fewer bytes
    // than were asked for.
    std::array<unsigned long, (N + bitsPerLong - 1) / bitsPerLong> words {};
    if (::ioctl(fd, request, words.data()) < 0)
        return std::nullopt;
    std::bitset<N> bits;
    for (std::size_t i = 0; i < N; ++i) {
        // With 64-bit longs, KEY_VOLUMEUP (115) is bit 51 of word 1.
        if ((words[i / bitsPerLong] >> (i % bitsPerLong)) & 1UL)
            bits.set(i);
    }
    return bits;
}

// Type 0 asks for the event types themselves, another type for the codes within it. A failed
// request counts as no bits at all. The size built into the request must match the array in
// readBits, or the kernel could write past its end.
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
    EvdevKeyDevice(QString path, QString name, KeyCapabilities capabilities, UniqueFd fd)
        : m_path(std::move(path))
        , m_name(std::move(name))
        , m_capabilities(capabilities)
        , m_fd(std::move(fd))
    { }

    QString path() const override { return m_path; }
    QString name() const override { return m_name; }
    const KeyCapabilities& capabilities() const override { return m_capabilities; }
    int fd() const override { return m_fd.get(); }
    // Fails when another open descriptor already holds the device.
    bool grab() override { return ::ioctl(m_fd.get(), EVIOCGRAB, 1) == 0; }
    void release() override { ::ioctl(m_fd.get(), EVIOCGRAB, 0); }
    InputEventIO::ReadStatus read(std::vector<InputEvent>& out) override
    {
        return InputEventIO::readAvailable(m_fd.get(), out);
    }
    // No value means the state could not be read, which differs from an empty set, where no key is
    // down.
    std::optional<std::bitset<KEY_CNT>> heldKeys() const override
    {
        constexpr std::size_t bitsPerLong = sizeof(unsigned long) * CHAR_BIT;
        constexpr auto bytes = ((KEY_CNT + bitsPerLong - 1) / bitsPerLong) * sizeof(unsigned long);
        return readBits<KEY_CNT>(m_fd.get(), EVIOCGKEY(bytes));
    }

private:
    QString m_path;
    QString m_name;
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
    // The body runs before the members are destroyed, so the descriptor is still open for this
    // request.
    ~UinputKeySink() override { ::ioctl(m_fd.get(), UI_DEV_DESTROY); }

    const KeyCapabilities& capabilities() const override { return m_capabilities; }
    bool write(std::span<const InputEvent> events) override
    {
        return InputEventIO::write(m_fd.get(), events);
    }

private:
    KeyCapabilities m_capabilities;
    UniqueFd m_fd;
};

} // namespace

EvdevKeyDevices::EvdevKeyDevices(QString devices)
    : m_devices(std::move(devices))
{ }

QString EvdevKeyDevices::sinkName()
{
    return QStringLiteral("Lumivane pass-through keyboard");
}

QStringList EvdevKeyDevices::devicePaths()
{
    const QDir input(m_devices + QLatin1String("/input"));
    QStringList paths;
    // Event nodes are character devices, which QDir::Files alone leaves out; QDir::System brings
    // them in. The order is by text, so event10 comes before event2.
    for (const QString& entry :
        input.entryList({ QStringLiteral("event*") }, QDir::Files | QDir::System, QDir::Name))
        paths << input.filePath(entry);
    return paths;
}

std::unique_ptr<KeyDevice> EvdevKeyDevices::open(const QString& path)
{
    // Non-blocking, so that reading until nothing is left ends with an error instead of waiting
    // for the next key.
    UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.isValid())
        return nullptr;
    input_id id {};
    // All three fields must match. If the identity cannot be read, the name check below still
    // catches the sink.
    if (::ioctl(fd.get(), EVIOCGID, &id) == 0 && id.bustype == BUS_VIRTUAL && id.vendor == sinkVendor
        && id.product == sinkProduct)
        return nullptr;
    std::array<char, 256> name {};
    // Asks for one byte less than the array holds, so a name cut at 255 bytes still ends in a
    // zero.
    if (::ioctl(fd.get(), EVIOCGNAME(name.size() - 1), name.data()) < 0)
        name[0] = '\0';
    if (QString::fromUtf8(name.data()) == sinkName())
        return nullptr;

    KeyCapabilities capabilities;
    capabilities.types = bitsOf<EV_CNT>(fd.get(), 0);
    // Codes are asked for only where the device has the type; the other sets stay empty.
    if (capabilities.types.test(EV_KEY))
        capabilities.keys = bitsOf<KEY_CNT>(fd.get(), EV_KEY);
    if (capabilities.types.test(EV_REL))
        capabilities.relative = bitsOf<REL_CNT>(fd.get(), EV_REL);
    if (capabilities.types.test(EV_MSC))
        capabilities.misc = bitsOf<MSC_CNT>(fd.get(), EV_MSC);
    return std::make_unique<EvdevKeyDevice>(
        path, QString::fromUtf8(name.data()), capabilities, std::move(fd));
}

std::unique_ptr<KeySink> EvdevKeyDevices::createSink(const KeyCapabilities& capabilities)
{
    const QByteArray path = QFile::encodeName(m_devices + QLatin1String("/uinput"));
    UniqueFd fd(::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.isValid())
        return nullptr;
    auto set
        = [&](unsigned long request, std::size_t code) { return ::ioctl(fd.get(), request, int(code)) == 0; };
    bool ok = true;
    for (std::size_t type = 0; type < EV_CNT; ++type) {
        // Lights and autorepeat are not passed on: with EV_REP set, the kernel would generate
        // repeats of its own on top of those written to the sink.
        if (capabilities.types.test(type) && type != EV_LED && type != EV_REP)
            ok = ok && set(UI_SET_EVBIT, type);
    }
    // The first refused code ends this and the following loops, and the check before UI_DEV_SETUP
    // then gives up the whole sink.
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
    uinput_setup setup {};
    setup.id.bustype = BUS_VIRTUAL;
    setup.id.vendor = sinkVendor;
    setup.id.product = sinkProduct;
    setup.id.version = 1;
    const QByteArray name = sinkName().toUtf8();
    // The structure is zero-filled and the copy stops one byte short of the field, so the name is
    // always terminated.
    std::strncpy(setup.name, name.constData(), UINPUT_MAX_NAME_SIZE - 1);
    // The bits and the setup must be in place before UI_DEV_CREATE, which fixes them. On failure
    // the descriptor closes on return and no device remains.
    if (!ok || ::ioctl(fd.get(), UI_DEV_SETUP, &setup) < 0 || ::ioctl(fd.get(), UI_DEV_CREATE) < 0)
        return nullptr;
    // The sink reports what was really declared, not what was asked for.
    KeyCapabilities declared = capabilities;
    declared.types.reset(EV_LED).reset(EV_REP);
    return std::make_unique<UinputKeySink>(declared, std::move(fd));
}

int EvdevKeyDevices::changesFd()
{
    // Tried once only: after a failure each later call returns -1 without another attempt.
    if (!m_changesTried) {
        m_changesTried = true;
        UniqueFd fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
        const QByteArray input = QFile::encodeName(m_devices + QLatin1String("/input"));
        // A device node appears, goes, or gets its access rights from udev a moment after it appears.
        if (fd.isValid()
            && ::inotify_add_watch(fd.get(), input.constData(), IN_CREATE | IN_DELETE | IN_ATTRIB) >= 0)
            m_changes = std::move(fd);
    }
    return m_changes.isValid() ? m_changes.get() : -1;
}

void EvdevKeyDevices::consumeChanges()
{
    alignas(inotify_event) char buffer[4096];
    // The descriptor is non-blocking, so the loop ends once the queue is empty. The events are
    // thrown away; they say only that the folder changed, and devicePaths gives the new state.
    while (::read(m_changes.get(), buffer, sizeof(buffer)) > 0) { }
}

} // namespace Lumivane
