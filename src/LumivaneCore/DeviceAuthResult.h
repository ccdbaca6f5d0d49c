#pragma once

#include <QString>

namespace Lumivane {

// The outcome of one owner check. Only `unavailable` carries a payload: the text to show the user.
class DeviceAuthResult
{
public:
    enum class Kind
    {
        // No owner check is possible on this machine.
        unavailable,
        // The owner confirmed.
        success,
        // The check ran and did not confirm.
        failed,
        // The user, the system or the application cancelled the check.
        cancelled,
    };

    // A check that did not confirm: what a result is before anything confirmed.
    DeviceAuthResult() = default;

    static DeviceAuthResult unavailable(QString text)
    {
        return DeviceAuthResult(Kind::unavailable, std::move(text));
    }
    static DeviceAuthResult success() { return DeviceAuthResult(Kind::success); }
    static DeviceAuthResult failed() { return DeviceAuthResult(Kind::failed); }
    static DeviceAuthResult cancelled() { return DeviceAuthResult(Kind::cancelled); }

    Kind kind() const { return m_kind; }
    // The text of an unavailable check; empty for the others.
    const QString& text() const { return m_text; }
    // The case's name, as the diagnostics record it.
    QString name() const;

    bool operator==(const DeviceAuthResult& other) const = default;

private:
    explicit DeviceAuthResult(Kind kind, QString text = {})
        : m_kind(kind)
        , m_text(std::move(text))
    { }

    Kind m_kind = Kind::failed;
    QString m_text;
};

} // namespace Lumivane
