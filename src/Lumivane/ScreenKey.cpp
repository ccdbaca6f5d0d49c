/*
 * Derives a stable key for a screen by matching its output name to a connector folder under the
 * DRM root, reading the EDID there and hashing it. Where no EDID is found, the key falls back to
 * the output name.
 */
#include "ScreenKey.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QUuid>

namespace Lumivane::ScreenKey {

namespace {

// An EDID is 128 bytes per block, at most 256 blocks.
constexpr qint64 largestEDID = 128 * 256;

QByteArray readEDID(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(largestEDID);
}

} // namespace

QString fromEDID(const QByteArray& edid)
{
    if (edid.isEmpty())
        return {};
    // A UUID takes exactly 16 bytes, so the 32-byte digest is cut to its first half.
    const QByteArray digest = QCryptographicHash::hash(edid, QCryptographicHash::Sha256).left(16);
    return QUuid::fromRfc4122(digest).toString(QUuid::WithoutBraces).toUpper();
}

QByteArray edidOf(const QString& outputName, const QString& drmRoot)
{
    // Connector names come from directory entries, which hold no slash, so such a name could match
    // none.
    if (outputName.isEmpty() || outputName.contains(QLatin1Char('/')))
        return {};
    const QDir root(drmRoot);
    const QStringList connectors = root.entryList({ QStringLiteral("card*-*") }, QDir::Dirs | QDir::System);
    for (const QString& connector : connectors) {
        // Drops the card part: "card0-HDMI-A-1" gives "HDMI-A-1", and the short form below is
        // "HDMI-1".
        QString name = connector.section(QLatin1Char('-'), 1);
        QString shortName = name;
        shortName.replace(QStringLiteral("-A-"), QStringLiteral("-"));
        if (name != outputName && shortName != outputName)
            continue;
        const QByteArray edid = readEDID(root.filePath(connector + QStringLiteral("/edid")));
        // An empty EDID does not end the search, since another card may have a connector of the
        // same name.
        if (!edid.isEmpty())
            return edid;
    }
    return {};
}

QString of(const QScreen* screen)
{
    if (!screen)
        return QStringLiteral("display-0");
    const QString key = fromEDID(edidOf(screen->name()));
    return key.isEmpty() ? QStringLiteral("display-") + screen->name() : key;
}

} // namespace Lumivane::ScreenKey
