#include "TrayIcon.h"

#include "AppCommand.h"
#include "Panel/MenuFooter.h"

#include <QAction>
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
        QAction* action = m_menu.addAction(entry.title);
        if (const QString shortcut = shortcutFor(entry.command); !shortcut.isEmpty())
            action->setShortcut(QKeySequence(shortcut, QKeySequence::PortableText));
        connect(action, &QAction::triggered, this, [this, command = entry.command] {
            if (m_dispatch)
                m_dispatch(command);
        });
    }
    m_icon.setContextMenu(&m_menu);
    m_icon.setToolTip(QStringLiteral("Lumivane"));
    setTone(MenuBarMark::Tone::light);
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

void TrayIcon::setTone(MenuBarMark::Tone tone)
{
    m_icon.setIcon(MenuBarMark::trayIcon(MenuBarMark::Form::monochrome, tone));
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
