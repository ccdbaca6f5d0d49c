#include "MenuFooter.h"

#include "LumivaneCore/Branding.h"
#include "LumivaneCore/KeyCombo.h"

namespace Lumivane::MenuFooter {

namespace {

// Key codes in the stored (positional) numbering.
constexpr std::uint16_t commaKey = 43;
constexpr std::uint16_t qKey = 12;
constexpr std::uint16_t rKey = 15;
constexpr std::uint16_t lKey = 37;

Entry divider()
{
    Entry entry;
    entry.isDivider = true;
    return entry;
}

Entry row(const QString& title, const QString& symbol, MenuCommand command, bool closesPanel)
{
    Entry entry;
    entry.title = title;
    entry.symbol = symbol;
    entry.command = command;
    entry.closesPanel = closesPanel;
    return entry;
}

Entry withKeys(Entry entry, const KeyCombo& combo)
{
    entry.keys = combo.parts();
    return entry;
}

Entry withShortcut(Entry entry, const QString& shortcut)
{
    entry.shortcut = shortcut;
    return entry;
}

QString aboutTitle()
{
    return QStringLiteral("About ") + Branding::productName();
}

QString websiteTitle()
{
    return Branding::productName() + QStringLiteral(" Website");
}

QString quitTitle()
{
    return QStringLiteral("Quit ") + Branding::productName();
}

} // namespace

QList<Entry> entries(bool darkModeShortcutOn, const KeyCombo& darkModeShortcut)
{
    Entry darkMode = row(QStringLiteral("Toggle Dark Mode"), QStringLiteral("circle.lefthalf.filled"),
        MenuCommand::toggleDarkMode, false);
    if (darkModeShortcutOn)
        darkMode = withKeys(darkMode, darkModeShortcut);
    return {
        withShortcut(row(aboutTitle(), QStringLiteral("info.circle"), MenuCommand::openAbout, true),
            QStringLiteral("v") + Branding::version()),
        divider(),
        withKeys(row(QStringLiteral("Settings\u2026"), QStringLiteral("gearshape"), MenuCommand::openSettings,
                     true),
            KeyCombo(commaKey, KeyCombo::control)),
        row(QStringLiteral("Check Displays Again"), QStringLiteral("arrow.clockwise"),
            MenuCommand::checkDisplaysAgain, false),
        darkMode,
        divider(),
        row(QStringLiteral("Welcome & Permissions\u2026"), QStringLiteral("hand.wave"),
            MenuCommand::openWelcome, true),
        row(QStringLiteral("Activity Log"), QStringLiteral("list.bullet.rectangle"), MenuCommand::openLog,
            true),
        row(QStringLiteral("Report a Problem\u2026"), QStringLiteral("exclamationmark.bubble"),
            MenuCommand::reportProblem, true),
        row(websiteTitle(), QStringLiteral("globe"), MenuCommand::openWebsite, true),
        divider(),
        withKeys(row(quitTitle(), QStringLiteral("power"), MenuCommand::quit, false),
            KeyCombo(qKey, KeyCombo::control)),
    };
}

QList<Entry> trayMenu()
{
    const auto item
        = [](const QString& title, MenuCommand command) { return row(title, {}, command, false); };
    return {
        item(aboutTitle(), MenuCommand::openAbout),
        withShortcut(item(QStringLiteral("Settings\u2026"), MenuCommand::openSettings),
            KeyCombo(commaKey, KeyCombo::control).display()),
        withShortcut(item(QStringLiteral("Check Displays Again"), MenuCommand::checkDisplaysAgain),
            KeyCombo(rKey, KeyCombo::control).display()),
        divider(),
        item(QStringLiteral("Welcome & Permissions\u2026"), MenuCommand::openWelcome),
        withShortcut(item(QStringLiteral("Activity Log"), MenuCommand::openLog),
            KeyCombo(lKey, KeyCombo::control).display()),
        item(QStringLiteral("Report a Problem\u2026"), MenuCommand::reportProblem),
        item(websiteTitle(), MenuCommand::openWebsite),
        divider(),
        withShortcut(item(quitTitle(), MenuCommand::quit), KeyCombo(qKey, KeyCombo::control).display()),
    };
}

} // namespace Lumivane::MenuFooter
