/*
 * Maps each kind of result to a fixed word.
 */
#include "DeviceAuthResult.h"

namespace Lumivane {

QString DeviceAuthResult::name() const
{
    switch (m_kind) {
    case Kind::unavailable:
        return QStringLiteral("unavailable");
    case Kind::success:
        return QStringLiteral("success");
    case Kind::failed:
        return QStringLiteral("failed");
    case Kind::cancelled:
        return QStringLiteral("cancelled");
    }
    // A value outside the cases above reads as a failure, never as success.
    return QStringLiteral("failed");
}

} // namespace Lumivane
