/*
 * Gives the file's bare name, or an empty string without a file.
 */
#include "ReportPhase.h"

#include <QFileInfo>

namespace Lumivane {

QString ReportPhase::fileName() const
{
    return file.isEmpty() ? QString() : QFileInfo(file).fileName();
}

} // namespace Lumivane
