/*
 * Judges whether an installed copy may be replaced by swapping its whole folder, and names the
 * folders and files such a swap works with. `examine` reads the disk once into `Facts`, and
 * `whyNotServed` then decides from those facts, so the verdict is as fresh as the facts. Both
 * derive the root from the program path through `of`. Paths are compared as text, so they have to
 * be cleaned first, and links in them are not resolved.
 */
#include "InstallLocation.h"

#include "LumivaneCore/Branding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <optional>
#include <unistd.h>

namespace Lumivane {

namespace {

QString cleaned(const QString& path)
{
    return QDir::cleanPath(path);
}

// The slash added to the base keeps /home/ann from containing /home/annex/app. A folder is not
// inside itself, and `path` must already be cleaned, since only `folder` is cleaned here.
bool isInside(const QString& path, const QString& folder)
{
    const QString base = cleaned(folder);
    return !base.isEmpty() && path.startsWith(base.endsWith(u'/') ? base : base + u'/');
}

// Adding, renaming or removing entries in a folder takes both write and search permission, so both
// are asked for.
bool writable(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK | X_OK) == 0;
}

// The paths the install's manifest lists; none when it cannot be read.
std::optional<QSet<QString>> manifest(const QString& root)
{
    QFile file(QDir(root).filePath(InstallLocation::manifestFile()));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QSet<QString> paths;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Cleaning makes a line such as ./bin/tool match the bin/tool that the walk in `foreign`
        // builds.
        if (!line.isEmpty())
            paths.insert(cleaned(line));
    }
    return paths;
}

// Everything under `root` that is not in `own`, folder by folder from the top, links never followed.
QStringList foreign(const QString& root, const QSet<QString>& own)
{
    // Every folder on the way to a listed path counts as own: share/app/build gives share and
    // share/app.
    QSet<QString> ownFolders;
    for (const QString& path : own) {
        for (qsizetype slash = path.indexOf(u'/'); slash > 0; slash = path.indexOf(u'/', slash + 1))
            ownFolders.insert(path.left(slash));
    }
    QStringList result;
    QStringList queue { QString() };
    while (!queue.isEmpty()) {
        const QString folder = queue.takeFirst();
        const QDir dir(folder.isEmpty() ? root : root + u'/' + folder);
        // Hidden and System bring in dot files, sockets and dangling links, which would otherwise
        // go unreported although the swap moves them too.
        const QFileInfoList entries = dir.entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& entry : entries) {
            const QString path = folder.isEmpty() ? entry.fileName() : folder + u'/' + entry.fileName();
            // A link to a folder is treated like a file, so it has to be in the manifest itself
            // and the walk cannot leave the root or loop.
            if (entry.isDir() && !entry.isSymLink()) {
                // A folder with nothing listed below it is reported once and not entered, even
                // when it is empty.
                if (ownFolders.contains(path))
                    queue.append(path);
                else
                    result.append(path);
            } else if (!own.contains(path) && path != InstallLocation::manifestFile()) {
                result.append(path);
            }
        }
    }
    return result;
}

} // namespace

InstallLocation InstallLocation::of(const QString& programPath)
{
    // For /home/ann/app/bin/tool the root is /home/ann/app and the name is tool.
    const QFileInfo program(cleaned(programPath));
    return { cleaned(program.absolutePath() + QStringLiteral("/..")), program.fileName() };
}

InstallLocation::Facts InstallLocation::examine(const QString& programPath, const QString& home)
{
    const InstallLocation location = of(programPath);
    Facts facts { cleaned(programPath), cleaned(home), {}, writable(location.root),
        writable(QFileInfo(location.root).absolutePath()) };
    // An unreadable manifest counts as an empty one, so everything at the top of the root is
    // foreign and `whyNotServed` refuses the copy.
    facts.foreignEntries = foreign(location.root, manifest(location.root).value_or(QSet<QString>()));
    return facts;
}

// The first reason that applies is returned, so the order matters: the root means something only
// once the program is known to sit in bin, and a root equal to home must be caught before
// `isInside`, which would call it outside.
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

// For /home/ann/app this is /home/ann/.app.previous, a hidden sibling, which is why the parent
// must be writable too.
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

QString InstallLocation::manifestFile()
{
    return QStringLiteral("share/") + Branding::slug() + QStringLiteral("/install-manifest");
}

} // namespace Lumivane
