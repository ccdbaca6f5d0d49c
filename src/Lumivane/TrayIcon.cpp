#include "TrayIcon.h"

#include "AppCommand.h"
#include "LumivaneCore/Branding.h"
#include "Panel/MenuFooter.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QKeySequence>

namespace Lumivane {

TrayIcon::TrayIcon(Dispatch dispatch, QObject* parent)
    : QObject(parent)
    , m_dispatch(std::move(dispatch))
{
    for (const MenuFooter::Entry& entry : MenuFooter::trayMenu()) {
        if (entry.isDivider) {
            m_menu.addSeparator();
            continue;
        }
        QAction* action = m_menu.addAction(actionText(entry.title));
        if (const QString shortcut = shortcutFor(entry.command); !shortcut.isEmpty())
            action->setShortcut(QKeySequence(shortcut, QKeySequence::PortableText));
        connect(action, &QAction::triggered, this, [this, command = entry.command] {
            if (m_dispatch)
                m_dispatch(command);
        });
    }
    m_icon.setContextMenu(&m_menu);
    m_icon.setToolTip(QStringLiteral("Lumivane"));
    setDesktopDark(std::nullopt);
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            openPanel();
    });
}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::isAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

QString TrayIcon::actionText(const QString& title)
{
    return QString(title).replace(u'&', QStringLiteral("&&"));
}

TrayIcon::Look TrayIcon::lookFor(
    bool hostColoursSymbolicIcons, bool symbolicIconInstalled, std::optional<bool> desktopDark)
{
    if (hostColoursSymbolicIcons && symbolicIconInstalled)
        return Look::symbolic;
    return desktopDark.value_or(false) ? Look::forDarkDesktop : Look::forLightDesktop;
}

QString TrayIcon::symbolicIconName()
{
    return Branding::slug() + QStringLiteral("-symbolic");
}

bool TrayIcon::hostColoursSymbolicIcons()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface()
        && bus.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")).value();
}

void TrayIcon::setDesktopDark(std::optional<bool> dark)
{
    switch (lookFor(hostColoursSymbolicIcons(), QIcon::hasThemeIcon(symbolicIconName()), dark)) {
    case Look::symbolic:
        m_icon.setIcon(QIcon::fromTheme(symbolicIconName()));
        break;
    case Look::forLightDesktop:
        m_icon.setIcon(MenuBarMark::trayIcon(MenuBarMark::Form::monochrome, MenuBarMark::Tone::light));
        break;
    case Look::forDarkDesktop:
        m_icon.setIcon(MenuBarMark::trayIcon(MenuBarMark::Form::monochrome, MenuBarMark::Tone::dark));
        break;
    }
}

void TrayIcon::show()
{
    m_icon.show();
}

void TrayIcon::openPanel()
{
    if (m_openPanel)
        m_openPanel(m_icon.geometry());
}

} // namespace Lumivane
