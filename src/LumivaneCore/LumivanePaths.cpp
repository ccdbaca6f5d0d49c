/*
 * Works out the paths of the application's files and keeps other users out of them. The path
 * functions only join a name to support() and touch nothing on disk; creating the folder and
 * narrowing permissions is left to ensure() and makePrivate().
 */
#include "LumivanePaths.h"

#include "FileError.h"

#include <QDir>
#include <QDirIterator>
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

// These bits are octal 077: without them a folder at 0755 becomes 0700 and a file at 0644 becomes
// 0600.
constexpr auto othersPermissions = std::filesystem::perms::group_all | std::filesystem::perms::others_all;

// Takes the group's and others' permissions off a folder or file that has any; failures are left to
// the writes that follow.
void tighten(const std::filesystem::path& path)
{
    // The error_code overloads report a failure instead of throwing, so a file that vanishes
    // meanwhile does not stop ensure().
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error || (status.permissions() & othersPermissions) == std::filesystem::perms::none)
        return;
    std::filesystem::permissions(path, othersPermissions, std::filesystem::perm_options::remove, error);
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
    const QString folder = support();
    ensure(folder);
    // Files left by a run that made them with wider permissions.
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    // Symbolic links are filtered out because tighten() follows them and would change a file
    // elsewhere. Subfolders are not entered.
    while (files.hasNext())
        tighten(std::filesystem::path(QFile::encodeName(files.next()).toStdString()));
}

void ensure(const QString& folder)
{
    std::error_code error;
    // Encoded as Qt encodes file names, so both libraries mean the same path.
    const std::filesystem::path path(QFile::encodeName(folder).toStdString());
    std::filesystem::create_directories(path, error);
    // Some libraries report an error for a path that already is a folder.
    std::error_code ignored;
    if (error && !std::filesystem::is_directory(path, ignored)) {
        throw FileError(QStringLiteral("Could not create the folder %1: %2")
                            .arg(folder, QString::fromStdString(error.message())));
    }
    tighten(path);
}

bool makePrivate(QFileDevice& file)
{
    const QFileDevice::Permissions wider = file.permissions() & ~privateFile;
    // Masking only takes away: 0644 becomes 0600, while 0400 stays as it is. False means that a
    // needed change failed.
    return !wider || file.setPermissions(file.permissions() & privateFile);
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
