#pragma once

#include "LumivaneCore/WelcomePage.h"
#include "Settings/InputAccessHelper.h"
#include "WelcomeView.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QSize>
#include <functional>
#include <optional>

class QQmlEngine;

namespace Lumivane {

class AppModel;
class Clock;
class FlightRecorder;
class Notifications;
class Platform;

// Holds the one walkthrough window: opens it at a page, or brings the open one forward and, when a page
// is given, switches it there. Nothing of the window is made before it first opens; a closed window is
// let go, so the next opening starts afresh.
class WelcomeWindow final : public QObject
{
    Q_OBJECT

public:
    static constexpr QSize size { 860, 600 };

    struct Services
    {
        QQmlEngine& engine;
        AppModel& model;
        Platform& platform;
        Clock& clock;
        FlightRecorder& recorder;
        Notifications& notifications;
        // Called with each new window before it shows, so that the application can put it where it was.
        std::function<void(QWindow*)> keepPlace;
        // The product's own addresses, handled in this process.
        std::function<void(const QUrl&)> openURL;
        std::function<void(const QString&)> copyText;
        // Whether the desktop shows a tray for the icon now.
        std::function<bool()> trayShown;
        // Where the helper and pkexec are, and how programs are run.
        InputAccessHelper helper;
    };

    explicit WelcomeWindow(Services services, QObject* parent = nullptr);
    ~WelcomeWindow() override;

    void show(std::optional<WelcomePage> startAt, std::function<void()> openSettings);
    QQuickWindow* window() const { return m_window; }
    WelcomeView* view() const { return m_view; }

    // Lowers the window, if there is one, so that the system's prompt comes up in front of it, and runs
    // the action 0.2 s later on the clock.
    static void stepAsideForSystemPrompt(QWindow* window, Clock& clock, std::function<void()> action);

Q_SIGNALS:
    void opened(QQuickWindow* window);
    void failed(const QString& reason);
    void closed();

private:
    void release();

    Services m_services;
    QPointer<QQuickWindow> m_window;
    QPointer<WelcomeView> m_view;
};

} // namespace Lumivane
