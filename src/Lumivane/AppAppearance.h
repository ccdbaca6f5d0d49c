#pragma once

#include "LumivaneCore/LumivaneSettings.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <optional>

namespace Lumivane {

class DarkModeSwitch;

// Whether the application draws light or dark: the desktop's colour scheme (the settings portal's
// "color-scheme", followed as it changes) unless the settings choose one, and a launch switch wins over
// both for the whole run. Sets the views' Appearance. Main thread.
class AppAppearance final : public QObject
{
    Q_OBJECT

public:
    // `sessionBus` carries the portal's SettingChanged; the switch is read off the main thread.
    AppAppearance(DarkModeSwitch& desktop, QDBusConnection sessionBus, QObject* parent = nullptr);
    ~AppAppearance() override;

    // "--appearance": fixed for the run; later apply() calls change nothing.
    void fix(bool dark);
    bool overridden() const { return m_overridden; }
    // The settings' choice; nothing once fixed.
    void apply(LumivaneSettings::Appearance appearance);
    bool dark() const { return m_dark; }
    // The desktop's own scheme, whatever the application draws in: dark, light, or nothing said (yet).
    std::optional<bool> desktopDark() const { return m_desktopDark; }

    // Reads the desktop's scheme again, for a change the desktop does not announce.
    void readDesktop();

    // Which appearance a choice gives, with the desktop's scheme as it is known (none: light).
    static bool resolve(LumivaneSettings::Appearance appearance, std::optional<bool> desktopDark);

Q_SIGNALS:
    void darkChanged(bool dark);
    void desktopDarkChanged();

private Q_SLOTS:
    void portalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void setDark(bool dark);

    DarkModeSwitch& m_desktop;
    bool m_overridden = false;
    LumivaneSettings::Appearance m_choice = LumivaneSettings::Appearance::system;
    std::optional<bool> m_desktopDark;
    bool m_dark = false;
};

} // namespace Lumivane
