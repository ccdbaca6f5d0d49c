#include "InstallLocation.h"

#include "LumivaneCore/Branding.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <unistd.h>

namespace Lumivane {

namespace {

QString cleaned(const QString& path)
{
    return QDir::cleanPath(path);
}

bool isInside(const QString& path, const QString& folder)
{
    const QString base = cleaned(folder);
    return !base.isEmpty() && path.startsWith(base.endsWith(u'/') ? base : base + u'/');
}

bool writable(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK | X_OK) == 0;
}

QStringList foreign(const QString& folder, const QSet<QString>& own, const QString& shownAs)
{
    QStringList result;
    const QStringList entries
        = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (!own.contains(entry))
            result.append(shownAs + entry);
    }
    return result;
}

} // namespace

InstallLocation InstallLocation::of(const QString& programPath)
{
    const QFileInfo program(cleaned(programPath));
    return { cleaned(program.absolutePath() + QStringLiteral("/..")), program.fileName() };
}

InstallLocation::Facts InstallLocation::examine(const QString& programPath, const QString& home)
{
    const InstallLocation location = of(programPath);
    Facts facts { cleaned(programPath), cleaned(home), {}, writable(location.root),
        writable(QFileInfo(location.root).absolutePath()) };
    const QString slug = Branding::slug();
    facts.foreignEntries = foreign(location.root,
                               { QStringLiteral("bin"), QStringLiteral("libexec"), QStringLiteral("share"),
                                   QStringLiteral("lib") },
                               {})
        + foreign(location.root + QStringLiteral("/bin"), { location.programName }, QStringLiteral("bin/"))
        + foreign(location.root + QStringLiteral("/libexec"), { slug }, QStringLiteral("libexec/"))
        + foreign(location.root + QStringLiteral("/share"),
            { QStringLiteral("applications"), QStringLiteral("icons"), slug }, QStringLiteral("share/"));
    return facts;
}

std::optional<QString> InstallLocation::whyNotServed(const Facts& facts)
{
    const QFileInfo program(facts.programPath);
    if (QFileInfo(program.absolutePath()).fileName() != QLatin1String("bin"))
        return QStringLiteral("This copy does not run from an installed folder, so it cannot update itself.");
    const InstallLocation location = of(facts.programPath);
    if (location.root == facts.home)
        return QStringLiteral("This copy is installed straight into your home folder, which it shares with "
                              "everything else; install it into a folder of its own to get updates here.");
    if (!isInside(location.root, facts.home))
        return QStringLiteral(
            "This copy is installed outside your home folder (%1), by the system or a package "
            "manager; update it the way it was installed.")
            .arg(location.root);
    if (!facts.foreignEntries.isEmpty())
        return QStringLiteral("This copy shares its folder %1 with other programs, so it cannot replace "
                              "itself; install it into a folder of its own to get updates here.")
            .arg(location.root);
    if (!facts.rootWritable || !facts.parentWritable)
        return QStringLiteral("You cannot write to this copy's folder %1, so it cannot replace itself.")
            .arg(location.root);
    return std::nullopt;
}

QString InstallLocation::previousFolder() const
{
    const QFileInfo folder(root);
    return folder.absolutePath() + QStringLiteral("/.") + folder.fileName() + QStringLiteral(".previous");
}

QString InstallLocation::incomingPrefix() const
{
    const QFileInfo folder(root);
    return folder.absolutePath() + QStringLiteral("/.") + folder.fileName() + QStringLiteral(".incoming-");
}

QString InstallLocation::buildFile()
{
    return QStringLiteral("share/") + Branding::slug() + QStringLiteral("/build");
}

} // namespace Lumivane
