#pragma once

#include <QString>
#include <QStringList>

namespace Lumivane {

// Symbol names are stored data (presets and input sources name their symbols); every name the views
// draw maps here to an image of our own.
namespace IconRegistry {

// The resource path of the symbol's image, or an empty string for a name with none.
QString path(const QString& symbol);
QStringList symbols();

} // namespace IconRegistry

} // namespace Lumivane
