#pragma once

#include "LoginItemService.h"

#include <QStringList>

namespace Lumivane {

// Starting at login through an XDG autostart entry: a desktop entry file in the user's autostart folder,
// which overrides one of the same name in the system's folders.
class XdgAutostart final : public LoginItemService
{
public:
    struct Options
    {
        QString fileName = QStringLiteral("lumivane.desktop");
        QString name = QStringLiteral("Lumivane");
        // The program to start; empty: this application's own.
        QString program;
        // The user's autostart folder; empty: $XDG_CONFIG_HOME/autostart.
        QString userFolder;
        // The system's autostart folders, most important first; empty: those of $XDG_CONFIG_DIRS.
        QStringList systemFolders;
    };

    XdgAutostart();
    explicit XdgAutostart(Options options);

    State state() const override;
    // The user's autostart folder.
    QUrl settingsUrl() const override;
    std::optional<QString> registerApplication() override;
    std::optional<QString> unregisterApplication() override;

    // The Exec value that starts exactly this program with no arguments, quoted as desktop entries
    // quote, so that no character of the path is read as anything but the path.
    static QString execValue(const QString& program);

private:
    QString userFolder() const;
    QStringList systemFolders() const;
    QString program() const;
    std::optional<QString> write(const QByteArray& contents) const;

    Options m_options;
};

} // namespace Lumivane
