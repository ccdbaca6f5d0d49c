#pragma once

#include "Panel/MenuBarMark.h"
#include "Panel/MenuCommand.h"

#include <QMenu>
#include <QObject>
#include <QPalette>
#include <QRect>
#include <QSystemTrayIcon>
#include <functional>
#include <optional>

namespace Lumivane {

// The application's item in the panel's tray: the mark, coloured by the desktop or the tray where they
// can, else drawn to stand out on the tray, a left click that opens the menu panel, and a context menu with
// the application's commands. Needs the widgets application.
class TrayIcon final : public QObject
{
    Q_OBJECT

public:
    using Dispatch = std::function<void(MenuCommand)>;
    // Opens the menu panel next to the icon; the rectangle is the icon's, empty when the tray keeps it
    // to itself (the panel then goes to the pointer).
    using OpenPanel = std::function<void(QRect)>;

    // How the icon gets its colour.
    enum class Look
    {
        // The installed symbolic icon by name: a StatusNotifierItem host loads it from the icon theme and
        // colours it as it colours its own symbolic icons, for the panel it sits on.
        symbolic,
        // The mark drawn here in the foreground colour that an XEmbed tray publishes for its icons.
        trayForeground,
        // The mark drawn here in dark ink, for a desktop in its light scheme (or one that says none)...
        forLightDesktop,
        // ... and in light ink for a desktop in its dark scheme.
        forDarkDesktop,
        // An XEmbed tray that says nothing of its colours: light ink in a dark rim, which stands out on
        // a dark tray (as most are) and on a light one...
        outlinedLight,
        // ... and dark ink in a light rim where the desktop says it is light.
        outlinedDark,
    };

    explicit TrayIcon(Dispatch dispatch, QObject* parent = nullptr);
    ~TrayIcon() override;

    // Whether the desktop has a tray now.
    static bool isAvailable();
    // A menu title as an action's text, which takes "&" for a mnemonic: every "&" shown as written.
    static QString actionText(const QString& title);

    void setOpenPanel(OpenPanel open) { m_openPanel = std::move(open); }
    // The desktop's colour scheme (not the application's own appearance): dark, light, or none said.
    void setDesktopDark(std::optional<bool> dark);
    // The menu in the application's own light or dark palette, as its windows are.
    void setDark(bool dark);
    static QPalette menuPalette(bool dark);
    static Look lookFor(bool hostColoursSymbolicIcons, bool symbolicIconInstalled, bool trayPublishesColours,
        std::optional<bool> desktopDark);
    // The symbolic icon's name in the icon theme.
    static QString symbolicIconName();
    void show();
    // The panel at the icon, as a left click would.
    void openPanel();

private:
    // Whether a StatusNotifierItem host shows the tray, which Qt then uses instead of an XEmbed tray.
    static bool hostColoursSymbolicIcons();
    void updateLook();

    Dispatch m_dispatch;
    OpenPanel m_openPanel;
    QMenu m_menu;
    QSystemTrayIcon m_icon;
    std::optional<bool> m_desktopDark;
};

} // namespace Lumivane
