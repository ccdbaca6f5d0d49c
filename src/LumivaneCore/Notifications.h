#pragma once

#include <QLatin1String>
#include <QObject>
#include <QVariant>
#include <QVariantMap>

namespace Lumivane {

// The application's own notifications: one hub on the main thread whose posted() signal carries each,
// by name. Observers connect to posted() and look at the name.
class Notifications final : public QObject
{
    Q_OBJECT

public:
    // The list of schedules changed; the schedule runner re-arms.
    static constexpr QLatin1String schedulesChanged { "app.vane.schedulesChanged" };
    // A poll of the input-access grant found it changed; the media-key tap is tested and rebuilt.
    static constexpr QLatin1String accessibilityChanged { "app.vane.accessibilityChanged" };
    // The brightness and volume key settings, or what the keys can reach, changed.
    static constexpr QLatin1String keysChanged { "app.vane.keysChanged" };
    // The dark-mode shortcut or its switch changed. Its user info holds "listening": true while the
    // shortcut recorder listens.
    static constexpr QLatin1String darkModeShortcutChanged { "app.vane.darkModeShortcutChanged" };
    // An open welcome walkthrough is to show the page that is the notification's object.
    static constexpr QLatin1String welcomeGoTo { "app.vane.welcomeGoTo" };

    explicit Notifications(QObject* parent = nullptr);

    // The hub of the application, made on first use on the main thread.
    static Notifications& shared();

    // Any thread; the signal is always emitted on the hub's thread.
    void post(const QString& name, const QVariant& object = {}, const QVariantMap& userInfo = {});

Q_SIGNALS:
    void posted(const QString& name, const QVariant& object, const QVariantMap& userInfo);
};

} // namespace Lumivane
