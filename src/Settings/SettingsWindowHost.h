#pragma once

#include "AppModel/SettingsPane.h"
#include "IdleIncubation.h"
#include "SettingsView.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <functional>
#include <optional>

class QQmlEngine;

namespace Lumivane {

class AboutPane;
class AppModel;
class Clock;
class LogLock;
class SoundViewModel;

// Holds the one Settings window: opens it on a pane, brings a visible one forward (switching its pane
// when one is asked for), and lets it go when it closes. Nothing of the window is made before it opens.
class SettingsWindowHost final : public QObject
{
    Q_OBJECT

public:
    static constexpr QSize minimumSize { 940, 660 };
    static constexpr QSize maximumSize { 1240, 3000 };

    // Called with each new window before it shows, so that the application can put it where it was.
    using KeepPlace = std::function<void(QWindow* window)>;

    // The clock times each window's saved stamp and its launch scroll; it outlives the host.
    SettingsWindowHost(QQmlEngine& engine, KeepPlace keepPlace, AppModel& model, Clock& clock,
        LogLock* logLock, QObject* parent = nullptr);
    ~SettingsWindowHost() override;

    void open(std::optional<SettingsPane> pane);
    // Opens the pane scrolled to the item of that name, as a link within the application does.
    void openAt(SettingsPane pane, const QString& place);
    // Opens the About pane with the answer to a press elsewhere (the panel, the tray) that nothing on the
    // computer took: the page's address or the support folder's path, ready to copy.
    void showUnopenedPage(const QUrl& address);
    void showUnopenedFolder();
    // The sound pane's model; without one the pane stays empty. It outlives the host.
    void setSound(SoundViewModel* sound) { m_sound = sound; }
    // Makes each pane's model while it is shown; without it no pane has one.
    void setPaneModels(SettingsView::PaneModels paneModels) { m_paneModels = std::move(paneModels); }
    // Whether the desktop shows a tray, asked by the guide of each window made from now on.
    void setTrayShown(std::function<bool()> shown) { m_trayShown = std::move(shown); }
    // The place every window of this run scrolls to once shown ("--settings-scroll").
    void setScrollTo(std::optional<QString> anchor) { m_scrollTo = std::move(anchor); }
    QQuickWindow* window() const { return m_window; }
    SettingsView* view() const { return m_view; }

Q_SIGNALS:
    void opened(QQuickWindow* window);
    // The window could not be made; the reason is the view's error.
    void failed(const QString& reason);
    void closed();
    // Ctrl+Q in the window: the application should quit as the tray's Quit does.
    void quitRequested();

private:
    void release();
    // The About pane, opened.
    AboutPane* openAbout();

    QQmlEngine& m_engine;
    const KeepPlace m_keepPlace;
    AppModel& m_model;
    Clock& m_clock;
    LogLock* m_logLock;
    SoundViewModel* m_sound = nullptr;
    SettingsView::PaneModels m_paneModels;
    std::function<bool()> m_trayShown;
    std::optional<QString> m_scrollTo;
    QPointer<QQuickWindow> m_window;
    QPointer<SettingsView> m_view;
    // Makes a pane that loads asynchronously a slice at a time, when the engine has nothing that does.
    IdleIncubation m_incubation;
};

} // namespace Lumivane
