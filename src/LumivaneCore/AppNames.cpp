#include "AppNames.h"

#include "Platform/Platform.h"
#include "Platform/Processes.h"

namespace Lumivane {

std::optional<QString> AppNames::app(
    Platform& platform, qint32 pid, const QString& processBundleID, const QString& streamName)
{
    // What the program calls itself is what its user knows it by.
    const QString given = streamName.trimmed();
    if (!given.isEmpty())
        return given;
    if (pid > 0) {
        if (const auto program = platform.processes().programName(pid); program && !program->isEmpty())
            return program;
    }
    if (processBundleID == QLatin1String("com.apple.WebKit.GPU"))
        return QStringLiteral("a web page");
    return std::nullopt;
}

} // namespace Lumivane
