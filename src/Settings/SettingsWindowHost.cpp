/*
 * Makes the Settings window on request, keeps at most one current, and brings it forward if it is
 * already on screen. Each window gets its own SettingsView, which it owns once it is made, and
 * release() lets go of both. openAt() and openAbout() go through open() first and then use m_view,
 * which is null if the window could not be made.
 */
#include "SettingsWindowHost.h"

#include "AboutPane.h"
#include "AppModel/AppModel.h"
#include "LumivaneCore/Branding.h"
#include "LumivaneCore/LogLock.h"
#include "Panel/SoundViewModel.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QScreen>

namespace Lumivane {

SettingsWindowHost::SettingsWindowHost(
    QQmlEngine& engine, KeepPlace keepPlace, AppModel& model, Clock& clock, LogLock* logLock, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_keepPlace(std::move(keepPlace))
    , m_model(model)
    , m_clock(clock)
    , m_logLock(logLock)
{
    // Without a controller the engine carries out asynchronous incubation synchronously; one that
    // is already set is left in charge.
    if (!m_engine.incubationController())
        m_engine.setIncubationController(&m_incubation);
}

SettingsWindowHost::~SettingsWindowHost()
{
    if (QQuickWindow* window = m_window) {
        // A window going away hides itself; that is no closing by the user.
        window->disconnect(this);
        if (m_view)
            m_view->close();
        delete window;
    }
}

void SettingsWindowHost::openAt(SettingsPane pane, const QString& place)
{
    open(pane);
    if (m_view)
        m_view->showPlace(pane, place);
}

void SettingsWindowHost::open(std::optional<SettingsPane> pane)
{
    if (m_window && m_window->isVisible() && m_window->windowState() != Qt::WindowMinimized) {
        if (pane) {
            // The window's view takes it from there.
            m_model.setPendingPane(pane);
            // This asks even when the log is already the shown pane, a case in which the view's
            // setPane() returns at once.
            if (*pane == SettingsPane::log && m_logLock)
                m_logLock->askIfLocked();
        }
        m_window->raise();
        m_window->requestActivate();
        return;
    }
    // A minimised or hidden window is not restored but dropped and built anew, without closed()
    // being emitted.
    release();

    QQmlComponent component(
        &m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Lumivane/Settings/SettingsWindow.qml")));
    // Qt makes nothing of a component that did not load, and may crash trying.
    if (!component.isReady()) {
        qWarning("Settings window not made: %s", qPrintable(component.errorString()));
        emit failed(component.errorString().trimmed());
        return;
    }
    auto* view = new SettingsView(
        m_model, m_clock, pane.value_or(SettingsPane::general), m_paneModels, m_scrollTo, this);
    view->setTrayShown(m_trayShown);
    // As initial properties both objects are there when the page's bindings are first evaluated.
    QObject* made = component.createWithInitialProperties(
        { { QStringLiteral("view"), QVariant::fromValue<QObject*>(view) },
            { QStringLiteral("sound"), QVariant::fromValue<QObject*>(m_sound) } });
    auto* window = qobject_cast<QQuickWindow*>(made);
    if (!window) {
        qWarning("Settings window not made: %s", qPrintable(component.errorString()));
        delete made;
        delete view;
        emit failed(component.errorString().trimmed());
        return;
    }
    // The view lives as long as its window.
    view->setParent(window);
    m_window = window;
    m_view = view;
    // The desktop shows the application's name after it.
    window->setTitle(QStringLiteral("Settings"));
    window->setMinimumSize(minimumSize);
    window->setMaximumSize(maximumSize);
    window->resize(minimumSize);
    if (QScreen* screen = window->screen()) {
        QRect frame(QPoint(), minimumSize);
        frame.moveCenter(screen->availableGeometry().center());
        window->setPosition(frame.topLeft());
    }
    connect(view, &SettingsView::quitRequested, this, &SettingsWindowHost::quitRequested);
    // Called after the centring, so a place set by the callback replaces the default one.
    if (m_keepPlace)
        m_keepPlace(window);
    connect(window, &QWindow::visibleChanged, this, [this, window](bool visible) {
        if (!visible && window == m_window) {
            release();
            if (m_logLock)
                m_logLock->windowClosed();
            emit closed();
        }
    });
    // The view goes first, so that a pending pane is taken and the pane's model is made before the
    // window is shown.
    view->show();
    window->show();
    window->raise();
    window->requestActivate();
    emit opened(window);
}

AboutPane* SettingsWindowHost::openAbout()
{
    open(SettingsPane::about);
    // Null when the window was not made or the current model is no AboutPane; the two callers
    // below then show nothing.
    return m_view ? qobject_cast<AboutPane*>(m_view->currentModel()) : nullptr;
}

void SettingsWindowHost::showUnopenedPage(const QUrl& address)
{
    if (AboutPane* about = openAbout())
        about->showUnopenedPage(address);
}

void SettingsWindowHost::showUnopenedFolder()
{
    if (AboutPane* about = openAbout())
        about->showUnopenedFolder();
}

void SettingsWindowHost::release()
{
    // Each pointer is cleared before its object is let go, and the window's signals are cut, so
    // hiding it cannot lead back here. The window is deleted later because this also runs inside
    // its own visibleChanged signal.
    if (SettingsView* view = m_view) {
        m_view.clear();
        view->close();
    }
    if (QQuickWindow* window = m_window) {
        m_window.clear();
        window->disconnect(this);
        window->deleteLater();
    }
}

} // namespace Lumivane
