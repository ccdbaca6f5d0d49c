#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace Lumivane {

// The report saved as a file for the user: after the report has been handed off it is the only copy,
// so it never replaces another file, and, holding the diagnostics, it is the user's alone.
namespace DesktopReportFile {

// The desktop folder of the session (XDG), else the home folder when there is no desktop folder.
QString folder();

// "<app>-report-yyyy-MM-dd-HHmm.txt" at the local time, then "-2", "-3", ... before ".txt" for the
// second and later report of one minute.
QString name(const QString& appName, const QDateTime& at, int ordinal);

// Writes the report whole into a new file of that name in the folder (0600), created only if no file
// of that name exists; its path, or none when no file could be written.
std::optional<QString> write(
    const QString& folder, const QString& appName, const QString& report, const QDateTime& at);

} // namespace DesktopReportFile

} // namespace Lumivane
