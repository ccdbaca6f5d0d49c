#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace Lumivane {

// Where this copy is installed and whether it may replace itself. A copy replaces itself by swapping
// its whole install folder (the prefix `cmake --install` was given: <root>/bin/<program>), so the root
// must be a folder of its own in the person's home that they may write, never a system or shared prefix.
// What is its own is what the install listed in its manifest as it finished; anything else in the root
// belongs to another program and would be moved away and deleted with the swap.
struct InstallLocation
{
    // What is known of the installed copy, gathered by examine().
    struct Facts
    {
        QString programPath;
        QString home;
        // What the root holds beyond the manifest, relative to the root: a file, or the highest folder
        // holding nothing of the manifest. Without a manifest nothing is known to be the copy's own.
        QStringList foreignEntries;
        bool rootWritable = false;
        bool parentWritable = false;
    };

    // The root folder and the program's file name.
    QString root;
    QString programName;

    static InstallLocation of(const QString& programPath);
    // Reads the file system for the facts about the copy whose program is at `programPath`.
    static Facts examine(const QString& programPath, const QString& home);
    // Why the copy the facts describe cannot replace itself; none when it can.
    static std::optional<QString> whyNotServed(const Facts& facts);

    // The folder where the copy being replaced waits until the new one has started once.
    QString previousFolder() const;
    // The prefix of the folders new copies are unpacked into, beside the root.
    QString incomingPrefix() const;
    // The file in an install that names its build number.
    static QString buildFile();
    // The file in an install that lists every file the install placed, one path relative to the root a
    // line.
    static QString manifestFile();
};

} // namespace Lumivane
