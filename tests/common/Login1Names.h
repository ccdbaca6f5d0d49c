#pragma once

#include <QString>

namespace Lumivane::Testing {

// logind's names on the bus, for the tests that stand in for it on a private bus.
inline const QString logind = QStringLiteral("org.freedesktop.login1");
inline const QString logindPath = QStringLiteral("/org/freedesktop/login1");
inline const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace Lumivane::Testing
