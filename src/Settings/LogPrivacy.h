#pragma once

#include <QString>
#include <QtGlobal>

namespace Lumivane::LogPrivacy {

// The name of a keep period: "1 day", "1 week", "1 year", else "<n> days".
QString keepTitle(qint64 days);

} // namespace Lumivane::LogPrivacy
