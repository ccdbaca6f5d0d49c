#include "DesktopReportFile.h"

#include <QDir>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <cerrno>
#include <unistd.h>

namespace Lumivane::DesktopReportFile {

namespace {

// Enough for any number of reports a person saves in one minute.
constexpr int mostPerMinute = 1000;

} // namespace

QString folder()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty() && QDir(desktop).exists())
        return desktop;
    return QDir::homePath();
}

QString name(const QString& appName, const QDateTime& at, int ordinal)
{
    const QString stamp = QLocale::c().toString(at.toLocalTime(), QStringLiteral("yyyy-MM-dd-HHmm"));
    const QString suffix = ordinal > 1 ? QStringLiteral("-%1").arg(ordinal) : QString();
    return appName + QStringLiteral("-report-") + stamp + suffix + QStringLiteral(".txt");
}

std::optional<QString> write(
    const QString& folder, const QString& appName, const QString& report, const QDateTime& at)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return std::nullopt;
    // Written in full under a temporary name (0600) and then linked under its own name, which fails
    // rather than replace a file: the report appears whole or not at all, and never over another.
    QTemporaryFile temporary(dir.filePath(QStringLiteral(".report-XXXXXX")));
    if (!temporary.open())
        return std::nullopt;
    const QByteArray bytes = report.toUtf8();
    if (temporary.write(bytes) != bytes.size() || !temporary.flush() || ::fsync(temporary.handle()) != 0)
        return std::nullopt;
    const QByteArray from = QFile::encodeName(temporary.fileName());
    for (int ordinal = 1; ordinal <= mostPerMinute; ++ordinal) {
        const QString target = dir.filePath(name(appName, at, ordinal));
        if (::link(from.constData(), QFile::encodeName(target).constData()) == 0)
            return target;
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace Lumivane::DesktopReportFile
