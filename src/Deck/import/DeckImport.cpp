#include <QtQml/qqmlextensionplugin.h>

// Pulls the module's registration into every program that links the library.
Q_IMPORT_QML_PLUGIN(DeckPlugin)
