#pragma once

#include <QDBusConnection>
#include <QString>
#include <chrono>

namespace Lumivane {

// What tells the user how to reach the application on a desktop that shows no tray, where its icon and
// panel cannot be: a desktop notification (org.freedesktop.Notifications), once a launch has left the
// desktop's panel time to load.
class NoTrayNotice
{
public:
    // A desktop's panel often loads after the programs it starts: a launch says nothing before this.
    static constexpr std::chrono::seconds grace { 20 };

    static QString summary();
    static QString body();

    // Posts the notice unless a tray holds the icon by now; whether it posted. Without a notification
    // service the notice is simply not shown.
    static bool postUnlessTray(bool trayPresent, const QDBusConnection& bus);
};

} // namespace Lumivane
