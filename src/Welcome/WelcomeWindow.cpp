/*
 * Opens, reuses and lets go of the walkthrough window. A new opening makes the view first, hands
 * it to the QML window, then gives the window ownership, so the two end together. The window's own
 * visibleChanged signal drives the closing: once hidden, the pair is released and closed() goes
 * out. A window that is already visible is only brought forward, and a page change reaches it as a
 * notification.
 */
#include "WelcomeWindow.h"

#include "LumivaneCore/Branding.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/Notifications.h"
#include "Platform/Clock.h"
#include "Platform/StartTask.h"
#include "WelcomeView.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScreen>
#include <chrono>

namespace Lumivane {

WelcomeWindow::WelcomeWindow(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{ }

WelcomeWindow::~WelcomeWindow()
{
    // The handler on visibleChanged is cut first, since deleting a visible window hides it and
    // would otherwise run release() and emit closed() from an object being destroyed. The view is
    // a child of the window and goes with it, so disappear() has to come before the delete.
    if (QQuickWindow* window = m_window) {
        window->disconnect(this);
        if (m_view)
            m_view->disappear();
        delete window;
    }
}

void WelcomeWindow::show(std::optional<WelcomePage> startAt, std::function<void()> openSettings)
{
    // An open window keeps the openSettings action it was made with; the one passed here is
    // dropped.
    if (m_window && m_window->isVisible()) {
        if (startAt)
            m_services.notifications.post(Notifications::welcomeGoTo, QVariant::fromValue(*startAt));
        if (m_window->windowState() == Qt::WindowMinimized)
            m_window->showNormal();
        m_window->raise();
        m_window->requestActivate();
        return;
    }
    // Empties both pointers of a pair that is present but hidden; with nothing held it does
    // nothing.
    release();

    QQmlComponent component(
        &m_services.engine, QUrl(QStringLiteral("qrc:/qt/qml/Lumivane/Welcome/WelcomeWindow.qml")));
    if (!component.isReady()) {
        qWarning("Welcome window not made: %s", qPrintable(component.errorString()));
        Q_EMIT failed(component.errorString().trimmed());
        return;
    }
    Clock& clock = m_services.clock;
    WelcomeView::Hooks hooks {
        .finish =
            [self = QPointer<WelcomeWindow>(this)] {
                // Hooks live in the view, which stays alive after release() until the event loop
                // deletes the window. By then m_window is empty, so a late call closes nothing.
                if (self && self->m_window)
                    self->m_window->close();
            },
        .openSettings = std::move(openSettings),
        .openURL = m_services.openURL,
        .stepAside =
            [self = QPointer<WelcomeWindow>(this), &clock](std::function<void()> action) {
                stepAsideForSystemPrompt(self ? self->m_window.data() : nullptr, clock, std::move(action));
            },
        .copyText = m_services.copyText,
        .trayShown = m_services.trayShown,
    };
    auto* view = new WelcomeView(
        { m_services.model, m_services.platform, clock, m_services.recorder, m_services.notifications },
        m_services.helper, startAt.value_or(WelcomePage::welcome), std::move(hooks), this);
    // The view goes in as an initial property, so bindings evaluated during creation already find
    // it.
    QObject* made = component.createWithInitialProperties(
        { { QStringLiteral("view"), QVariant::fromValue<QObject*>(view) } });
    auto* window = qobject_cast<QQuickWindow*>(made);
    if (!window) {
        qWarning("Welcome window not made: %s", qPrintable(component.errorString()));
        // The made object goes before the view it may be bound to; deleting null is harmless when
        // creation gave nothing.
        delete made;
        delete view;
        Q_EMIT failed(component.errorString().trimmed());
        return;
    }
    view->setParent(window);
    m_window = window;
    m_view = view;
    window->setTitle(QStringLiteral("Welcome to ") + Branding::productName());
    window->setFlags((window->flags() & ~Qt::WindowMinimizeButtonHint & ~Qt::WindowMaximizeButtonHint)
        | Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window->setMinimumSize(size);
    window->setMaximumSize(size);
    window->resize(size);
    if (QScreen* screen = window->screen()) {
        QRect frame(QPoint(), size);
        // With 1920 by 1040 available at the origin, the 860 by 600 frame lands at 530, 220.
        frame.moveCenter(screen->availableGeometry().center());
        window->setPosition(frame.topLeft());
    }
    // A remembered place wins over the centring.
    if (m_services.keepPlace)
        m_services.keepPlace(window);
    connect(window, &QWindow::visibleChanged, this, [this, window](bool visible) {
        if (!visible && window == m_window) {
            release();
            Q_EMIT closed();
        }
    });
    window->show();
    window->raise();
    window->requestActivate();
    view->appear();
    m_services.recorder.record(QStringLiteral("welcome-opened"),
        { { QStringLiteral("page"), rawValue(startAt.value_or(WelcomePage::welcome)) } });
    Q_EMIT opened(window);
}

void WelcomeWindow::stepAsideForSystemPrompt(QWindow* window, Clock& clock, std::function<void()> action)
{
    if (window)
        window->lower();
    QObject* context = window ? static_cast<QObject*>(window) : QCoreApplication::instance();
    startTask(context, [&clock, action = std::move(action)]() -> QCoro::Task<> {
        co_await clock.sleep(std::chrono::milliseconds(200));
        if (action)
            action();
    });
}

void WelcomeWindow::release()
{
    if (WelcomeView* view = m_view) {
        m_view.clear();
        view->disappear();
    }
    if (QQuickWindow* window = m_window) {
        // The pointer is cleared before anything else, so a nested call finds no window. Deletion
        // is deferred because this can run inside the window's own visibleChanged signal.
        m_window.clear();
        window->disconnect(this);
        window->deleteLater();
    }
}

} // namespace Lumivane
