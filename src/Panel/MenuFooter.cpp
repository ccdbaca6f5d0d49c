/*
 * Builds the panel footer's rows and the tray menu as plain value lists, made anew on each call
 * with no state kept in between. A base entry comes from row or divider, and the helpers that add
 * keys or a shortcut take it by value, fill in their fields and hand it back, so calls nest. The
 * lookup of a key combination's title searches the footer list itself, so a row gains or loses its
 * keys in one place.
 */
#include "MenuFooter.h"

#include "LumivaneCore/Branding.h"
#include "LumivaneCore/KeyCombo.h"

namespace Lumivane::MenuFooter {

namespace {

// Key codes in the stored (positional) numbering.
constexpr std::uint16_t commaKey = 43;
constexpr std::uint16_t qKey = 12;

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

// Leaves sequence empty, which marks caps that are drawn but that the panel does not answer; the
// dark-mode row depends on this.
Entry withKeys(Entry entry, const KeyCombo& combo)
{
    entry.keys = combo.parts();
    return entry;
}

// Caps that the panel answers itself.
Entry withOwnKeys(Entry entry, const KeyCombo& combo)
{
    // Caps and sequence come from the same combo, so the keys drawn and the keys answered agree.
    entry = withKeys(std::move(entry), combo);
    entry.sequence = combo.display();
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

QString darkModeUnavailable()
{
    return QStringLiteral("This desktop has no light and dark switch to use");
}

QList<Entry> entries(bool darkModeShortcutOn, const KeyCombo& darkModeShortcut, const Standing& standing)
{
    Entry darkMode = row(QStringLiteral("Toggle Dark Mode"), QStringLiteral("circle.lefthalf.filled"),
        MenuCommand::toggleDarkMode, false);
    if (darkModeShortcutOn)
        darkMode = withKeys(darkMode, darkModeShortcut);
    // The row keeps its place, its command and any caps when the desktop cannot be switched; only
    // the line under the title changes.
    if (!standing.darkModeSwitchable)
        darkMode.subtitle = darkModeUnavailable();
    Entry checkAgain = row(QStringLiteral("Check Displays Again"), QStringLiteral("arrow.clockwise"),
        MenuCommand::checkDisplaysAgain, false);
    checkAgain.subtitle = standing.checkNote;
    return {
        withShortcut(row(aboutTitle(), QStringLiteral("info.circle"), MenuCommand::openAbout, true),
            QStringLiteral("v") + Branding::version()),
        divider(),
        withOwnKeys(row(QStringLiteral("Settings\u2026"), QStringLiteral("gearshape"),
                        MenuCommand::openSettings, true),
            KeyCombo(commaKey, KeyCombo::control)),
        checkAgain,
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
        withOwnKeys(row(quitTitle(), QStringLiteral("power"), MenuCommand::quit, false),
            KeyCombo(qKey, KeyCombo::control)),
    };
}

std::optional<QString> ownKeysTitle(const KeyCombo& combo)
{
    // The same caps the footer draws and answers, so the two cannot drift apart.
    const QString keys = combo.display();
    // With the flag false the dark-mode row gets no caps, so the combo passed along only fills the
    // parameter.
    for (const Entry& entry : entries(false, combo)) {
        // Dividers and rows without keys of their own have an empty sequence. Without the first
        // test, a combo that displays as empty text would match the About row, the first in the
        // list.
        if (!entry.sequence.isEmpty() && entry.sequence == keys)
            return entry.title;
    }
    return std::nullopt;
}

QList<Entry> trayMenu()
{
    // Tray items carry no symbol, and closesPanel is false even for commands whose footer row
    // closes the panel.
    const auto item
        = [](const QString& title, MenuCommand command) { return row(title, {}, command, false); };
    return {
        item(aboutTitle(), MenuCommand::openAbout),
        item(QStringLiteral("Settings\u2026"), MenuCommand::openSettings),
        item(QStringLiteral("Check Displays Again"), MenuCommand::checkDisplaysAgain),
        divider(),
        item(QStringLiteral("Welcome & Permissions\u2026"), MenuCommand::openWelcome),
        item(QStringLiteral("Activity Log"), MenuCommand::openLog),
        item(QStringLiteral("Report a Problem\u2026"), MenuCommand::reportProblem),
        item(websiteTitle(), MenuCommand::openWebsite),
        divider(),
        item(quitTitle(), MenuCommand::quit),
    };
}

} // namespace Lumivane::MenuFooter
