/*
 * Finds the number of a connector's DDC adapter from names in sysfs alone, without opening the
 * adapter.
 */
#include "DrmDDCAdapter.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace Lumivane {

namespace {

std::optional<int> adapterNumber(const QString& name)
{
    // Six digits at most keep toInt in range: "i2c-4" gives 4, "i2c-dev" nothing.
    static const QRegularExpression pattern(QStringLiteral("^i2c-(\\d{1,6})$"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

} // namespace

std::optional<int> drmDDCAdapter(const QString& connectorPath)
{
    const QFileInfo ddc(connectorPath + QStringLiteral("/ddc"));
    // The link decides alone: when its target is not named i2c-N, the result is nothing and the
    // children are not tried.
    if (ddc.isSymLink())
        return adapterNumber(QFileInfo(ddc.symLinkTarget()).fileName());
    const QStringList children
        = QDir(connectorPath)
              .entryList({ QStringLiteral("i2c-*") }, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& child : children) {
        if (const auto number = adapterNumber(child))
            return number;
    }
    return std::nullopt;
}

bool isI2CDevLoaded(const QString& root)
{
    return QFileInfo(QDir(root).filePath(QStringLiteral("sys/class/i2c-dev"))).isDir();
}

} // namespace Lumivane
