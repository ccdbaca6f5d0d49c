#pragma once

#include "LumivaneCore/DisplaySettings.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/LoginItem.h"

#include <QString>
#include <map>
#include <optional>

namespace Lumivane {

// The texts the launch records and prints.
namespace LaunchReport {

// "stored-displays": "count", and "rows", each display's key with "b:%.2f" when a brightness is
// stored, "software-dimming" and "excluded" when set, in key order, joined by " | ".
FlightRecorder::Fields storedDisplays(const std::map<QString, DisplaySettings>& displays);

// The activity detail of a launch that put back displays left dimmed in software.
QString gammaRecovered(const QString& productName, qsizetype displays);

// The login item's status as the diagnostics log names it.
QString statusName(LoginItem::Status status);

// The line "--login-item" prints: how the login item was set and its status after, or why it was not.
QString loginItemLine(bool enable, const std::optional<QString>& error, LoginItem::Status statusAfter);

} // namespace LaunchReport

} // namespace Lumivane
