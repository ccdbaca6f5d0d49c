#pragma once

#include <QDBusConnection>
#include <QString>
#include <QUrl>
#include <functional>

class QObject;

namespace Lumivane {

// Shows a folder selected in the desktop's file manager (org.freedesktop.FileManager1 on the session
// bus); where no file manager answers there, the fallback opens the folder itself.
namespace PanelSupportFolder {

void reveal(const QString& folder, QObject* context, std::function<void(const QUrl&)> fallback,
    QDBusConnection bus = QDBusConnection::sessionBus());
// The same, falling back on the desktop's handler of the folder's address.
void reveal(const QString& folder, QObject* context);
// The same, falling back on the desktop's opener; `failed` runs when that did not open the folder either.
void reveal(const QString& folder, QObject* context, std::function<void()> failed);

} // namespace PanelSupportFolder
} // namespace Lumivane
