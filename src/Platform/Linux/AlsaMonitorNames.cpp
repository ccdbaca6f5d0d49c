#include "AlsaMonitorNames.h"

#include "Eld.h"
#include "UniqueFd.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sound/asound.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

namespace Lumivane {

namespace {

// A text page is a few hundred bytes; anything larger is not one.
constexpr qint64 maxPageSize = 64 * 1024;

int retrying(auto call)
{
    int result = 0;
    do
        result = call();
    while (result < 0 && errno == EINTR);
    return result;
}

// The card's controls, when its device node opens as a sound control device.
UniqueFd openControls(const QString& devRoot, int card)
{
    const QByteArray path
        = QFile::encodeName(QDir(devRoot).filePath(QStringLiteral("snd/controlC%1").arg(card)));
    UniqueFd fd(retrying([&] { return ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); }));
    struct stat status
    {
    };
    if (!fd.isValid() || ::fstat(fd.get(), &status) < 0 || !S_ISCHR(status.st_mode))
        return {};
    return fd;
}

// The bytes of the PCM device's "ELD" control: empty when the device has none or nothing is plugged in;
// none when the control cannot be read.
std::optional<QByteArray> readEld(const UniqueFd& controls, int device)
{
    snd_ctl_elem_info info {};
    info.id.iface = SNDRV_CTL_ELEM_IFACE_PCM;
    info.id.device = unsigned(device);
    std::strncpy(reinterpret_cast<char*>(info.id.name), "ELD", sizeof(info.id.name) - 1);
    if (retrying([&] { return ::ioctl(controls.get(), SNDRV_CTL_IOCTL_ELEM_INFO, &info); }) < 0)
        return errno == ENOENT ? std::optional<QByteArray>(QByteArray()) : std::nullopt;
    if (info.type != SNDRV_CTL_ELEM_TYPE_BYTES || info.count == 0)
        return QByteArray();
    auto value = std::make_unique<snd_ctl_elem_value>();
    value->id = info.id;
    if (retrying([&] { return ::ioctl(controls.get(), SNDRV_CTL_IOCTL_ELEM_READ, value.get()); }) < 0)
        return std::nullopt;
    const auto size = std::min<std::size_t>(info.count, sizeof(value->value.bytes.data));
    return QByteArray(reinterpret_cast<const char*>(value->value.bytes.data), qsizetype(size));
}

} // namespace

AlsaMonitorNames::AlsaMonitorNames()
    : AlsaMonitorNames(Options {})
{ }

AlsaMonitorNames::AlsaMonitorNames(Options options)
    : m_options(std::move(options))
{ }

std::vector<std::optional<QString>> AlsaMonitorNames::names(const std::vector<Output>& outputs) const
{
    std::vector<std::optional<QString>> names(outputs.size());
    // One open per card; a card whose node will not open is left to its text pages.
    std::map<int, UniqueFd> controls;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const Output& output = outputs[i];
        if (output.card < 0 || output.device < 0)
            continue;
        auto found = controls.find(output.card);
        if (found == controls.end())
            found = controls.emplace(output.card, openControls(m_options.devRoot, output.card)).first;
        std::optional<QByteArray> eld;
        if (found->second.isValid())
            eld = readEld(found->second, output.device);
        names[i] = eld ? Eld::monitorName(*eld) : fromProc(output, outputs);
    }
    return names;
}

std::optional<QString> AlsaMonitorNames::fromProc(
    const Output& output, const std::vector<Output>& outputs) const
{
    // The card's only monitor is on the card's only plugged output; the server lists an output more than
    // once only as the same device.
    if (!output.plugged)
        return std::nullopt;
    const bool another = std::ranges::any_of(outputs, [&](const Output& other) {
        return other.card == output.card && other.plugged && other.device != output.device;
    });
    if (another)
        return std::nullopt;
    const QDir folder(QDir(m_options.procRoot).filePath(QStringLiteral("asound/card%1").arg(output.card)));
    std::optional<QString> only;
    for (const QString& page : folder.entryList({ QStringLiteral("eld#*") }, QDir::Files | QDir::System)) {
        QFile file(folder.filePath(page));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const std::optional<QString> name = Eld::parseProcEntry(file.read(maxPageSize)).name();
        if (!name)
            continue;
        if (only)
            return std::nullopt;
        only = name;
    }
    return only;
}

} // namespace Lumivane
