#pragma once

#include <QString>
#include <optional>

namespace Lumivane {

class Platform;

// The user-facing name of the program behind a process, to name what plays or records on a device.
namespace AppNames {

// From the name the program gave its sound stream, else the name of the program file the process runs,
// else, for a web engine's sound process, "a web page". None when nothing names it.
std::optional<QString> app(
    Platform& platform, qint32 pid, const QString& processBundleID, const QString& streamName = {});

} // namespace AppNames

} // namespace Lumivane
