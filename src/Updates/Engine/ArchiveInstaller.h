#pragma once

#include "InstallLocation.h"
#include "UpdateError.h"

#include <QString>
#include <optional>

namespace Lumivane {

// Puts an unpacked copy in place of the installed one. The new copy is unpacked into a fresh folder
// beside the root and checked there; then the two folders trade places in one atomic rename, so the
// root always holds one whole copy, whatever moment the process stops at. The copy replaced waits
// beside the root until the new one has started once.
namespace ArchiveInstaller {

// A new, empty folder beside the root to unpack into; none when it cannot be made.
std::optional<QString> makeIncomingFolder(const InstallLocation& location);
// Whether the folder holds a copy of this program for that build: the program is there and may run,
// and the install's build file names the build.
std::optional<UpdateError> check(
    const QString& folder, const InstallLocation& location, const QString& build);
// Swaps the folder with the root in one step and moves the replaced copy to the previous folder.
std::optional<UpdateError> switchTo(const QString& folder, const InstallLocation& location);
// The two steps of switchTo(): the swap, after which the folder holds the replaced copy, and the move.
std::optional<UpdateError> swap(const QString& folder, const InstallLocation& location);
void setAside(const QString& folder, const InstallLocation& location);
// Removes the previous copy and anything left by an install that stopped part way.
void removeLeftovers(const InstallLocation& location);

} // namespace ArchiveInstaller

} // namespace Lumivane
