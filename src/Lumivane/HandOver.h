#pragma once

#include <QStringList>

namespace Lumivane {

// The "lumivane:" URLs among the arguments, the program first, in their order.
QStringList startURLs(const QStringList& arguments);

// What a later start hands to the running application: its "lumivane:" URLs, and, when "--open-settings"
// is given, a URL for Settings on that pane, which the running one opens as the switch would have.
QStringList handOverURLs(const QStringList& arguments);

} // namespace Lumivane
