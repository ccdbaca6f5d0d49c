#include "LegacyIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace Lumivane::LegacyIdentity {

namespace {

void carryOverDefaults(const QString& identifier, QSettings& defaults, const QString& configFolder)
{
    if (identifier.isEmpty() || identifier.contains(QLatin1Char('/')))
        return;
    const QString path = QDir(configFolder).filePath(identifier + QStringLiteral(".conf"));
    if (!QFileInfo(path).isFile())
        return;
    const QSettings old(path, QSettings::IniFormat);
    for (const QString& key : old.allKeys()) {
        if (defaults.contains(key))
            continue;
        const QVariant value = old.value(key);
        if (value.isValid())
            defaults.setValue(key, value);
    }
}

} // namespace

void adopt(
    const QStringList& identifiers, const Record& record, QSettings& defaults, const QString& configFolder)
{
    Q_UNUSED(record);
    if (!defaults.value(carriedOverFlag).toBool()) {
        for (const QString& identifier : identifiers)
            carryOverDefaults(identifier, defaults, configFolder);
        defaults.setValue(carriedOverFlag, true);
    }
    if (defaults.value(clearedFlag).toBool())
        return;
    // Set before the attempt, so that a failed clearing is not tried again. There is no privacy
    // database to clear and no settings application to quit, so the attempt itself is empty.
    defaults.setValue(clearedFlag, true);
    defaults.sync();
}

} // namespace Lumivane::LegacyIdentity
