#include "LumivanePaths.h"

#include "FileError.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <filesystem>
#include <system_error>

namespace Lumivane::LumivanePaths {

namespace {

QString inSupport(const char* name)
{
    return QDir(support()).filePath(QString::fromLatin1(name));
}

} // namespace

QString support()
{
    const QString fromEnvironment = qEnvironmentVariable("LUMIVANE_SUPPORT_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Lumivane"));
}

void ensure()
{
    ensure(support());
}

void ensure(const QString& folder)
{
    std::error_code error;
    const std::filesystem::path path(QFile::encodeName(folder).toStdString());
    std::filesystem::create_directories(path, error);
    if (!error)
        return;
    // Some libraries report an error for a path that already is a folder.
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored))
        return;
    throw FileError(QStringLiteral("Could not create the folder %1: %2")
                        .arg(folder, QString::fromStdString(error.message())));
}

QString settings()
{
    return inSupport("settings.json");
}
QString presets()
{
    return inSupport("presets.json");
}
QString schedules()
{
    return inSupport("schedules.json");
}
QString activity()
{
    return inSupport("activity.jsonl");
}
QString diagnostics()
{
    return inSupport("diagnostics.jsonl");
}
QString gammaJournal()
{
    return inSupport("gamma-journal.json");
}
QString schedulesChecked()
{
    return inSupport("schedules-checked.json");
}
QString windowPlaces()
{
    return inSupport("window-places.json");
}

} // namespace Lumivane::LumivanePaths
