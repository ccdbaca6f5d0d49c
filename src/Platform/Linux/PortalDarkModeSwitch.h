#pragma once

#include "DarkModeSwitch.h"

#include <QDBusConnection>
#include <QProcessEnvironment>
#include <chrono>

namespace Lumivane {

// Reads the appearance from the desktop portal's "org.freedesktop.appearance" "color-scheme" and sets it
// with the desktop's own tool: GNOME's "org.gnome.desktop.interface" "color-scheme" through gsettings, or
// Plasma's plasma-apply-colorscheme. Tools run with an argument list, never through a shell, and are
// stopped when they overrun.
class PortalDarkModeSwitch final : public DarkModeSwitch
{
public:
    enum class Tool
    {
        gsettings,
        plasma,
        none,
    };

    struct Options
    {
        // XDG_CURRENT_DESKTOP's form: names separated by colons.
        QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // For the desktop's tool, which may take a while to restyle every window.
        std::chrono::milliseconds timeout { 5000 };
        // For the portal, which is read on the main thread.
        std::chrono::milliseconds readTimeout { 500 };
        QString gsettings = QStringLiteral("gsettings");
        QString plasmaTool = QStringLiteral("plasma-apply-colorscheme");
    };

    PortalDarkModeSwitch(QDBusConnection sessionBus, Options options);

    // The tool that sets the appearance of the desktop named so.
    static Tool toolFor(const QString& desktop);

    std::optional<bool> isDark() override;
    bool canSet() override;
    Outcome setDark(bool dark) override;

private:
    QString program(Tool tool) const;

    QDBusConnection m_bus;
    Options m_options;
};

} // namespace Lumivane
