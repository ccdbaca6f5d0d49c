/*
 * Fills the tray menu from the shared list of entries, passes each chosen command to the
 * dispatcher and picks how the icon is drawn. The choice has two halves: updateLook asks the bus,
 * the icon theme and the tray for the facts, and lookFor turns them into a look without touching
 * any of these. It is made at construction and again whenever the desktop's scheme is set or the
 * icon is shown. The menu's palette is set separately and has no part in the icon's look.
 */
#include "TrayIcon.h"

#include "AppCommand.h"
#include "Deck/DeckPalette.h"
#include "LumivaneCore/Branding.h"
#include "Panel/MenuFooter.h"
#include "TrayColours.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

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
        // The command is copied into the handler, which outlives the loop's entry.
        connect(action, &QAction::triggered, this, [this, command = entry.command] {
            if (m_dispatch)
                m_dispatch(command);
        });
    }
    // QSystemTrayIcon does not take ownership of the menu. m_menu is declared before m_icon, so
    // the icon is destroyed first and does not outlive its menu.
    m_icon.setContextMenu(&m_menu);
    m_icon.setToolTip(QStringLiteral("Lumivane"));
    updateLook();
    // Only a plain click opens the panel; the other reasons, such as a double click or a request
    // for the context menu, are passed over here.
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
    // "Save & Quit" becomes "Save && Quit". The copy is needed because replace changes the string
    // in place.
    return QString(title).replace(u'&', QStringLiteral("&&"));
}

// A host that colours symbolic icons is considered first, and the tray's published colours count
// only without one. With no host, no colours and no known scheme, the result is outlinedLight,
// because an empty optional does not equal false.
TrayIcon::Look TrayIcon::lookFor(bool hostColoursSymbolicIcons, bool symbolicIconInstalled,
    bool trayPublishesColours, std::optional<bool> desktopDark)
{
    if (hostColoursSymbolicIcons) {
        if (symbolicIconInstalled)
            return Look::symbolic;
        // Without the installed icon the host has nothing to colour, so a drawn mark follows the
        // desktop's scheme; an unknown scheme counts as light.
        return desktopDark.value_or(false) ? Look::forDarkDesktop : Look::forLightDesktop;
    }
    if (trayPublishesColours)
        return Look::trayForeground;
    // The desktop's scheme says little of an XEmbed tray's own colour: the rim carries the rest.
    return desktopDark == false ? Look::outlinedDark : Look::outlinedLight;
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
    m_desktopDark = dark;
    updateLook();
}

void TrayIcon::updateLook()
{
    const bool hostColours = hostColoursSymbolicIcons();
    // The X server is asked only when no host is there, as lookFor would ignore the answer
    // otherwise.
    const std::optional<QColor> trayInk = hostColours ? std::nullopt : TrayColours::foreground();
    switch (
        lookFor(hostColours, QIcon::hasThemeIcon(symbolicIconName()), trayInk.has_value(), m_desktopDark)) {
    case Look::symbolic:
        m_icon.setIcon(QIcon::fromTheme(symbolicIconName()));
        break;
    case Look::trayForeground:
        // lookFor returns this look only when trayInk has a value, which the dereference relies
        // on.
        m_icon.setIcon(MenuBarMark::trayIcon(*trayInk, std::nullopt));
        break;
    case Look::forLightDesktop:
        m_icon.setIcon(MenuBarMark::trayIcon(MenuBarMark::Form::monochrome, MenuBarMark::Tone::light));
        break;
    case Look::forDarkDesktop:
        m_icon.setIcon(MenuBarMark::trayIcon(MenuBarMark::Form::monochrome, MenuBarMark::Tone::dark));
        break;
    case Look::outlinedLight:
        // A tone stands for the background and not the ink: the ink for the dark tone is the light
        // one, here the fill, with the other as its rim.
        m_icon.setIcon(MenuBarMark::trayIcon(
            MenuBarMark::ink(MenuBarMark::Tone::dark), MenuBarMark::ink(MenuBarMark::Tone::light)));
        break;
    case Look::outlinedDark:
        m_icon.setIcon(MenuBarMark::trayIcon(
            MenuBarMark::ink(MenuBarMark::Tone::light), MenuBarMark::ink(MenuBarMark::Tone::dark)));
        break;
    }
}

QPalette TrayIcon::menuPalette(bool dark)
{
    const DeckPalette& colours = DeckPalette::forScheme(dark);
    QPalette palette;
    for (const QPalette::ColorRole surface : { QPalette::Window, QPalette::Base, QPalette::Button })
        palette.setColor(surface, colours.sheet);
    for (const QPalette::ColorRole text : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        palette.setColor(text, colours.ink);
    // A selected entry swaps the two main colours: sheet-coloured text on an ink-coloured bar.
    palette.setColor(QPalette::HighlightedText, colours.sheet);
    palette.setColor(QPalette::Highlight, colours.ink);
    // Must come after the loop above: setColor without a group writes to every group, Disabled
    // included, and would overwrite the muted text.
    for (const QPalette::ColorRole text : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        palette.setColor(QPalette::Disabled, text, colours.muted);
    for (const QPalette::ColorRole line :
        { QPalette::Mid, QPalette::Dark, QPalette::Light, QPalette::Midlight })
        palette.setColor(line, colours.hairline);
    return palette;
}

void TrayIcon::setDark(bool dark)
{
    m_menu.setPalette(menuPalette(dark));
}

void TrayIcon::show()
{
    // The tray may have come since: its colours are read again.
    updateLook();
    m_icon.show();
}

void TrayIcon::openPanel()
{
    // Until setOpenPanel has been called, a click does nothing.
    if (m_openPanel)
        m_openPanel(m_icon.geometry());
}

} // namespace Lumivane
