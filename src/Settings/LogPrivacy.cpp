/*
 * Gives three periods a name of their own and counts the others in days: 30 becomes "30 days".
 */
#include "LogPrivacy.h"

namespace Lumivane::LogPrivacy {

QString keepTitle(qint64 days)
{
    switch (days) {
    case 1:
        return QStringLiteral("1 day");
    case 7:
        return QStringLiteral("1 week");
    case 365:
        return QStringLiteral("1 year");
    default:
        return QStringLiteral("%1 days").arg(days);
    }
}

} // namespace Lumivane::LogPrivacy
