#pragma once

#include <QString>

namespace Lumivane {

// One running application per support folder, also where no session bus can tell two starts apart: an
// advisory lock on a file named after the folder. The kernel lets go of it when the process ends,
// however it ends, so a crash leaves nothing behind.
class SupportFolderLock
{
public:
    enum class Outcome
    {
        // This process holds the lock while the object lives.
        held,
        // Another process holds it: an application runs on the same support folder.
        taken,
        // No lock file could be made: nothing can be told either way.
        unavailable,
    };

    // The lock file of `supportFolder`: in `runtimeFolder` when that is the user's own and closed to
    // others, else in the support folder itself.
    static QString pathFor(const QString& supportFolder, const QString& runtimeFolder);

    // Tries once, without waiting.
    explicit SupportFolderLock(const QString& path);
    ~SupportFolderLock();
    SupportFolderLock(const SupportFolderLock&) = delete;
    SupportFolderLock& operator=(const SupportFolderLock&) = delete;

    Outcome outcome() const { return m_outcome; }

private:
    int m_fd = -1;
    Outcome m_outcome = Outcome::unavailable;
};

} // namespace Lumivane
