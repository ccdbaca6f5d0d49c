#pragma once

#include "LumivaneCore/FlightRecorder.h"

#include <QString>
#include <QStringList>
#include <functional>

class QSettings;

namespace Lumivane {

// Carries the preferences of the identities the application was once published under over to its
// current one, once per user account. Each old identity's preferences are the settings file named
// after it in the user's configuration folder ("<identifier>.conf").
//
// The clearing of the old identities' rows in the system's privacy database has no counterpart here:
// its flag is set once as before, and nothing is run or recorded.
namespace LegacyIdentity {

using Record = std::function<void(const QString& event, const FlightRecorder::Fields& fields)>;

// Flags in the application's own settings.
inline const QString carriedOverFlag = QStringLiteral("carriedOverLegacyDefaults");
inline const QString clearedFlag = QStringLiteral("clearedLegacyPermissions");

// `defaults` are the application's own settings; a key they already hold is never overwritten.
// `configFolder` holds the old identities' files. Main thread.
void adopt(
    const QStringList& identifiers, const Record& record, QSettings& defaults, const QString& configFolder);

} // namespace LegacyIdentity

} // namespace Lumivane
