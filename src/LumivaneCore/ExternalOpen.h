#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QObject;

namespace Lumivane {

// Hands an address to the desktop's opener (xdg-open, started without a shell) and tells when nothing
// took it, so that a press that went nowhere can say so instead of leaving only the opener's stderr.
namespace ExternalOpen {

// `failed` runs in the context's thread when the opener could not start or ended with a failure; nothing
// runs once the context is gone. The opener is replaceable for tests.
void open(const QUrl& address, QObject* context, std::function<void()> failed,
    const QString& opener = QStringLiteral("xdg-open"));
// The same for any program and its arguments: `failed` runs when it could not start or ended with a
// failure.
void run(
    const QString& program, const QStringList& arguments, QObject* context, std::function<void()> failed);

} // namespace ExternalOpen
} // namespace Lumivane
