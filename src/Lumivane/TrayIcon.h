#pragma once

#include "Panel/MenuBarMark.h"
#include "Panel/MenuCommand.h"

#include <QMenu>
#include <QObject>
#include <QRect>
#include <QSystemTrayIcon>
#include <functional>

namespace Lumivane {

// The application's item in the panel's tray: the mark in the ink that suits the panel, a left click
// that opens the menu panel, and a context menu with the application's commands. Needs the widgets
// application.
class TrayIcon final : public QObject
{
    Q_OBJECT

public:
    using Dispatch = std::function<void(MenuCommand)>;
    // Opens the menu panel next to the icon; the rectangle is the icon's, empty when the tray keeps it
    // to itself (the panel then goes to the pointer).
    using OpenPanel = std::function<void(QRect)>;

    explicit TrayIcon(Dispatch dispatch, QObject* parent = nullptr);
    ~TrayIcon() override;

    // Whether the desktop has a tray now.
    static bool isAvailable();

    void setOpenPanel(OpenPanel open) { m_openPanel = std::move(open); }
    void setTone(MenuBarMark::Tone tone);
    void show();
    // The panel at the icon, as a left click would.
    void openPanel();

private:
    Dispatch m_dispatch;
    OpenPanel m_openPanel;
    QMenu m_menu;
    QSystemTrayIcon m_icon;
};

} // namespace Lumivane
