#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Commands for an administrator that install files as root. Root installs a file straight from where it
// is only when nobody but root could have changed it; any other file (a build or clone folder, a home
// install) is first copied, read with the user's own rights, into a folder only root can change, and shown
// there, so that what root installs is what the administrator saw; a program, which no view of it could
// check, is named there as the user's own build, installed on that trust.
namespace Lumivane::RootInstall {

// A file to install, and whether nobody but root can change it where it is.
struct Source
{
    QString path;
    bool rootOnly = false;
};

// A file to install and the name its copy takes.
struct File
{
    Source source;
    QString name;
    // Shown whole, with every control character in sight so that none can hide a line; otherwise (a
    // program, which nothing here can check) named as the user's own build, installed on that trust.
    bool text = true;
};

// Shell lines that make each file ready for root to install.
struct Staging
{
    // Copies the files that others could change into the staging folder and shows each copy; empty when
    // there are none.
    QStringList show;
    // For each file, the path to install it from: the file itself, or its copy.
    QStringList from;
    // Removes the staging folder; empty when nothing was staged.
    QStringList cleanUp;
};

// The file as the file system shows it now: only root can change it when the file and every folder above
// its real path are root's and writable by neither group nor others. Such a file is named by that real
// path, so that no link on the way, in a folder others can change, decides what root installs.
Source sourceOf(const QString& path);
// The folder the copies go into: /run, where only root makes anything.
QString stagingFolder();
Staging stage(const QList<File>& files);
// The path as one word for the shell, quoted when it needs to be.
QString shellWord(const QString& path);

} // namespace Lumivane::RootInstall
