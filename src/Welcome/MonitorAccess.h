#pragma once

#include "AppModel/DisplayRow.h"

#include <QString>
#include <vector>

namespace Lumivane {

// What the walkthrough says of reaching the external monitors: on this system the user must be allowed
// to open their I2C buses, which the README sets up once, apart from the input access it asks for.
namespace MonitorAccess {

// The walkthrough's first page: what needs access, and for what.
QString accessTitle();
QString accessBody();
// The permission page: what the monitors need instead of input access.
QString needsTitle();
QString monitorsBody();
// What stands in the way of the monitors found now, to be shown as a warning; empty when every external
// monitor answers or none is connected.
QString note(const std::vector<DisplayRow>& rows);

} // namespace MonitorAccess

} // namespace Lumivane
