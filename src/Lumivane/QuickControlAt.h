#pragma once

#include <QPointF>
#include <QString>
#include <optional>

class QWindow;

namespace Lumivane {

// The control under a point of a Qt Quick window, for the window keeper's double click in a window's
// top strip: a double click there on a control is the control's.
namespace QuickControlAt {

// The class name of the innermost control under `at` (window coordinates); nothing over an empty part,
// and for a window that is not a Qt Quick window.
std::optional<QString> find(QWindow* window, QPointF at);

} // namespace QuickControlAt

} // namespace Lumivane
