/*
 * Gives each choice of target displays a label for the user and a name for storage, and reads the
 * stored name back. Reading compares with rawValue() case by case, so both directions share one
 * list of names.
 */
#include "KeyTarget.h"

namespace Lumivane {

QString KeyTarget::label() const
{
    switch (m_value) {
    case displayUnderPointer:
        return QStringLiteral("The display my pointer is on");
    case displayWithFocus:
        return QStringLiteral("The display with the active window");
    case allDisplays:
        return QStringLiteral("Every display at once");
    case pinned:
        return QStringLiteral("One display I choose");
    }
    Q_UNREACHABLE();
}

QString KeyTarget::rawValue() const
{
    switch (m_value) {
    case displayUnderPointer:
        return QStringLiteral("displayUnderPointer");
    case displayWithFocus:
        return QStringLiteral("displayWithFocus");
    case allDisplays:
        return QStringLiteral("allDisplays");
    case pinned:
        return QStringLiteral("pinned");
    }
    Q_UNREACHABLE();
}

std::optional<KeyTarget> KeyTarget::fromRawValue(const QString& rawValue)
{
    // The match is exact, case included: "pinned" is found, "Pinned" gives nothing. A new case has
    // to be added to allCases too, or it is never recognised here.
    for (const Value value : allCases) {
        if (KeyTarget(value).rawValue() == rawValue)
            return KeyTarget(value);
    }
    return std::nullopt;
}

std::optional<KeyTarget> KeyTarget::fromJson(const QJsonValue& json)
{
    if (!json.isString())
        return std::nullopt;
    return fromRawValue(json.toString());
}

} // namespace Lumivane
