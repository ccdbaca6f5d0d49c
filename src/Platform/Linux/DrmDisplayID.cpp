#include "DrmDisplayID.h"

#include "DrmConnectorID.h"
#include "SysfsAttribute.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <limits>
#include <map>
#include <mutex>
#include <sys/stat.h>

namespace Lumivane {

namespace {

const QRegularExpression& connectorFolderPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^card([0-9]{1,6})-(.+)$"));
    return pattern;
}

struct Connector
{
    QString path;
    // The kernel's name ("DP-1").
    QString name;
    std::uint32_t card = 0;
};

std::optional<Connector> connectorAt(const QString& connectorPath)
{
    const QString folder = QFileInfo(connectorPath).fileName();
    const QRegularExpressionMatch match = connectorFolderPattern().match(folder);
    if (!match.hasMatch())
        return std::nullopt;
    return Connector { connectorPath, match.captured(2), match.captured(1).toUInt() };
}

std::vector<Connector> connectorsIn(const QString& drmClassFolder)
{
    const QDir drm(drmClassFolder);
    std::vector<Connector> found;
    for (const QString& name : drm.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        if (auto connector = connectorAt(drm.filePath(name)))
            found.push_back(std::move(*connector));
    }
    return found;
}

// The card whose connectors keep their bare ids: the lowest cardN with connectors in the folder.
std::uint32_t firstCard(const QString& drmClassFolder)
{
    const std::vector<Connector> connectors = connectorsIn(drmClassFolder);
    std::uint32_t first = std::numeric_limits<std::uint32_t>::max();
    for (const Connector& connector : connectors)
        first = std::min(first, connector.card);
    return first;
}

// The card's device node beside the sysfs tree the connector is in: <root>/dev/dri/cardN for
// <root>/sys/class/drm/cardN-NAME. Nothing for a tree not laid out that way.
std::optional<std::pair<QString, QString>> deviceNodeAndName(const QString& connectorPath)
{
    static const QRegularExpression pattern(QStringLiteral("^(.*)/sys/class/drm/card([0-9]+)-([^/]+)$"));
    const QRegularExpressionMatch match = pattern.match(QDir::cleanPath(connectorPath));
    if (!match.hasMatch())
        return std::nullopt;
    return std::pair { match.captured(1) + QStringLiteral("/dev/dri/card") + match.captured(2),
        match.captured(3) };
}

// The connector's id as the card's device tells it. Opening a card that has no master makes the
// opener its master for as long as it is open, which can make a compositor starting just then fail
// to take the card; so each connector is asked once per process. A connector that goes and comes
// back gets a new sysfs folder, with a new inode, and is asked again.
std::optional<std::uint32_t> deviceConnectorID(const QString& connectorPath)
{
    const auto node = deviceNodeAndName(connectorPath);
    if (!node)
        return std::nullopt;
    struct stat folder
    {
    };
    if (::stat(QFile::encodeName(connectorPath).constData(), &folder) != 0)
        return std::nullopt;

    struct Known
    {
        ino_t folder = 0;
        std::optional<std::uint32_t> id;
    };
    static std::mutex mutex;
    static std::map<QString, Known> known;
    {
        const std::lock_guard lock(mutex);
        if (const auto it = known.find(connectorPath);
            it != known.end() && it->second.folder == folder.st_ino)
            return it->second.id;
    }
    const auto ids = drmConnectorObjectIDs(node->first);
    // A card that cannot be opened now (no access yet) is asked again later.
    if (!ids)
        return std::nullopt;
    std::optional<std::uint32_t> id;
    if (const auto it = ids->find(node->second); it != ids->end())
        id = it->second;
    const std::lock_guard lock(mutex);
    known.insert_or_assign(connectorPath, Known { folder.st_ino, id });
    return id;
}

// The EDID the connector's monitor sent, as the kernel keeps it; empty when there is none.
QByteArray connectorEDID(const QString& connectorPath)
{
    QFile file(QDir(connectorPath).filePath(QStringLiteral("edid")));
    // EDID with every extension block the standard allows is 32 KiB at most.
    return file.open(QIODevice::ReadOnly) ? file.read(32 * 1024) : QByteArray();
}

std::uint32_t numberOnCard(std::uint32_t card, std::uint32_t id, std::uint32_t first)
{
    if (card == first)
        return id;
    return (card & 0xFFu) << 24 | (id & 0xFFFFFFu);
}

// The connectors among those that an X output's name spells: its own name, or the name as the
// modesetting driver forms it from the kernel's ("HDMI-1" for "HDMI-A-1"; "DP-2-1" for the first DP
// of the second GPU's outputs, which is on a card other than the first).
std::vector<const Connector*> namedBy(
    const QString& outputName, const std::vector<const Connector*>& among, std::uint32_t first)
{
    static const QRegularExpression pattern(QStringLiteral("^(.+?)(?:-([0-9]+))?-([0-9]+)$"));
    const QRegularExpressionMatch match = pattern.match(outputName);
    QString formed;
    bool isSecondary = false;
    if (match.hasMatch()) {
        const QString type = match.captured(1);
        formed = (type == QLatin1String("HDMI") ? QStringLiteral("HDMI-A") : type) + QLatin1Char('-')
            + match.captured(3);
        isSecondary = match.hasCaptured(2) && !match.captured(2).isEmpty();
    }
    std::vector<const Connector*> found;
    for (const Connector* connector : among) {
        if (connector->name == outputName
            || (connector->name == formed && (!isSecondary || connector->card != first)))
            found.push_back(connector);
    }
    return found;
}

} // namespace

std::optional<std::uint32_t> drmConnectorID(const QString& connectorPath)
{
    const std::optional<qint64> connectorID
        = readSysfsInteger(QDir(connectorPath).filePath(QStringLiteral("connector_id")));
    if (connectorID && *connectorID > 0 && *connectorID <= 0xFFFFFFFF)
        return static_cast<std::uint32_t>(*connectorID);
    // Older kernels show no connector_id in sysfs; the device still knows it.
    return deviceConnectorID(connectorPath);
}

std::uint32_t hashedDisplayID(QByteArrayView name)
{
    std::uint32_t hash = 2166136261u;
    for (const char byte : name) {
        hash ^= static_cast<std::uint8_t>(byte);
        hash *= 16777619u;
    }
    return hash;
}

std::uint32_t drmDisplayID(const QString& connectorPath)
{
    const QString folderName = QFileInfo(connectorPath).fileName();
    if (const std::optional<std::uint32_t> id = drmConnectorID(connectorPath)) {
        const std::optional<Connector> connector = connectorAt(connectorPath);
        if (!connector)
            return *id;
        return numberOnCard(connector->card, *id, firstCard(QFileInfo(connectorPath).path()));
    }
    return hashedDisplayID(folderName.toUtf8());
}

std::vector<std::uint32_t> randrDisplayIDs(
    const std::vector<RandROutput>& outputs, const QString& drmClassFolder)
{
    const std::vector<Connector> connectors = connectorsIn(drmClassFolder);
    std::uint32_t first = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::optional<std::uint32_t>> ids;
    std::vector<const Connector*> connected;
    for (const Connector& connector : connectors) {
        first = std::min(first, connector.card);
        ids.push_back(drmConnectorID(connector.path));
        if (isConnectorConnected(connector.path))
            connected.push_back(&connector);
    }
    const auto numberOf = [&](const Connector& connector) {
        const auto id = ids[static_cast<std::size_t>(&connector - connectors.data())];
        return id ? numberOnCard(connector.card, *id, first)
                  : hashedDisplayID(QFileInfo(connector.path).fileName().toUtf8());
    };

    // Names are trusted only when every connected output's name spells exactly one connected
    // connector.
    const bool namesAgree = std::all_of(
        outputs.begin(), outputs.end(), [&connected, first](const RandROutput& output) {
            return !output.connected || namedBy(QString::fromUtf8(output.name), connected, first).size() == 1;
        });

    // An EDID places an output only when exactly one connected connector and one connected output
    // carry it: two monitors of the same model may send the same bytes.
    std::vector<QByteArray> edids(connectors.size());
    for (const Connector* connector : connected)
        edids[static_cast<std::size_t>(connector - connectors.data())] = connectorEDID(connector->path);
    const auto byEDID = [&](const RandROutput& output) -> std::optional<std::uint32_t> {
        if (!output.connected || output.edid.isEmpty()
            || std::count_if(outputs.begin(), outputs.end(),
                   [&output](
                       const RandROutput& other) { return other.connected && other.edid == output.edid; })
                != 1
            || std::count(edids.begin(), edids.end(), output.edid) != 1)
            return std::nullopt;
        const auto at = std::find(edids.begin(), edids.end(), output.edid);
        return numberOf(connectors[static_cast<std::size_t>(at - edids.begin())]);
    };

    std::vector<std::uint32_t> numbers;
    for (const RandROutput& output : outputs) {
        const QString name = QString::fromUtf8(output.name);
        std::optional<std::uint32_t> number;
        if (output.connectorID) {
            std::vector<const Connector*> withID;
            for (const Connector& connector : connectors) {
                if (ids[static_cast<std::size_t>(&connector - connectors.data())] == output.connectorID)
                    withID.push_back(&connector);
            }
            if (withID.empty())
                number = *output.connectorID;
            else if (withID.size() == 1)
                number = numberOf(*withID.front());
            else if (const auto named = namedBy(name, withID, first); named.size() == 1)
                number = numberOf(*named.front());
        } else if (namesAgree) {
            std::vector<const Connector*> all;
            for (const Connector& connector : connectors)
                all.push_back(&connector);
            if (const auto named = namedBy(name, all, first); named.size() == 1)
                number = numberOf(*named.front());
        }
        if (!number)
            number = byEDID(output);
        numbers.push_back(number.value_or(hashedDisplayID(output.name)));
    }
    return numbers;
}

bool isBuiltInConnector(const QString& connectorName)
{
    static const QRegularExpression builtIn(QStringLiteral("^card[0-9]+-(eDP|LVDS|DSI)-[0-9]+$"));
    return builtIn.match(connectorName).hasMatch();
}

bool isConnectorConnected(const QString& connectorPath)
{
    return readSysfsAttribute(connectorPath + QStringLiteral("/status")) == QByteArray("connected");
}

} // namespace Lumivane
