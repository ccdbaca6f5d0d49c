#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace Lumivane::Testing {

// A fake sysfs tree in a temporary folder: device folders with attribute files, and class links to them.
class SysfsTree
{
public:
    bool isValid() const { return m_folder.isValid(); }
    QString root() const { return m_folder.path(); }
    QString path(const QString& relative) const { return m_folder.filePath(relative); }

    void write(const QString& relative, const QByteArray& text) const
    {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(text);
    }
    QByteArray read(const QString& relative) const
    {
        QFile in(path(relative));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    void mkdir(const QString& relative) const { QDir().mkpath(path(relative)); }
    // A symbolic link at relative to the tree's target folder, as sysfs links a class entry to its device.
    void link(const QString& relative, const QString& target) const
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile::link(path(target), path(relative));
    }

private:
    QTemporaryDir m_folder;
};

} // namespace Lumivane::Testing
