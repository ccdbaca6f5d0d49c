#include <QtQml/qqmlextensionplugin.h>

// Pulls the application's views into every program that links the library.
Q_IMPORT_QML_PLUGIN(Lumivane_PanelPlugin)
