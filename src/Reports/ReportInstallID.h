#pragma once

#include <QString>

namespace Lumivane {

// The anonymous id a report carries, so that reports from one installation can be told together.
namespace ReportInstallID {

// The id in "install-id" in the folder (white space at the ends ignored); when there is none, a new
// random one in lower case, stored there whole (the folder made when missing). A new id is given even
// when it cannot be stored.
QString get(const QString& supportFolder);

} // namespace ReportInstallID

} // namespace Lumivane
