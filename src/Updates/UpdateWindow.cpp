/*
 * Builds the update window from QML, keeps the one instance between showings and turns its close
 * box into a callback. show() is the only path that makes the window; hide() and visible() work on
 * whatever already exists. The event filter watches the application and the window together: a
 * Quit event sets m_quitting, and while that is set a Close event is let through instead of being
 * handed to the driver. The driver reaches all this through the callbacks that hooks() gives it.
 */
#include "UpdateWindow.h"

#include "LumivaneCore/Branding.h"
#include "Panel/MarkSlotItem.h"
#include "UpdateSession.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScreen>
#include <QTimer>

namespace Lumivane {

UpdateWindow::UpdateWindow(QQmlEngine& engine, UpdateSession& session,
    std::function<void(QWindow*)> keepPlace, std::function<void()> closeAsked, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_session(session)
    , m_keepPlace(std::move(keepPlace))
    , m_closeAsked(std::move(closeAsked))
{
    // Quitting closes every window and gives up when one refuses: the application's quit must not be
    // taken for the close box.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

UpdateWindow::~UpdateWindow()
{
    // The pointer is a QPointer, so a window already deleted elsewhere reads as null and is not
    // deleted twice.
    if (QQuickWindow* window = m_window) {
        // A window going away is no close asked for.
        window->removeEventFilter(this);
        delete window;
    }
}

bool UpdateWindow::make()
{
    if (m_window)
        return true;
    QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Lumivane/Updates/UpdateWindow.qml")));
    if (!component.isReady()) {
        qWarning("Update window not made: %s", qPrintable(component.errorString()));
        return false;
    }
    // The session goes in as an initial property, so it is set before the QML bindings are first
    // evaluated. The created object belongs to the caller, hence the deletes below and in the
    // destructor.
    QObject* made = component.createWithInitialProperties(
        { { QStringLiteral("session"), QVariant::fromValue<QObject*>(&m_session) } });
    auto* window = qobject_cast<QQuickWindow*>(made);
    // Null when creation failed or when the root is no QQuickWindow; deleting a null pointer does
    // nothing, so both cases share one path.
    if (!window) {
        qWarning("Update window not made: %s", qPrintable(component.errorString()));
        delete made;
        return false;
    }
    if (auto* slot = window->findChild<QQuickItem*>(QStringLiteral("markSlot")))
        new MarkSlotItem(slot);
    // Stored only once creation has succeeded, so after a failure the next show() tries again.
    m_window = window;
    window->setTitle(Branding::productName() + QStringLiteral(" Update"));
    window->setFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
        | Qt::WindowMinimizeButtonHint);
    window->installEventFilter(this);
    // Centred in the area free of panels: a 600 by 400 window in a 1920 by 1040 area at the origin
    // lands at (660, 320).
    if (QScreen* screen = window->screen()) {
        QRect frame(QPoint(), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->setPosition(frame.topLeft());
    }
    // Comes after the centring, so that a place set by the callback wins over it.
    if (m_keepPlace)
        m_keepPlace(window);
    return true;
}

void UpdateWindow::show()
{
    if (!make())
        return;
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
    // Checked at every show, not just the first: the screens may have changed while the window was
    // hidden.
    fitOnScreen();
}

void UpdateWindow::hide()
{
    if (m_window)
        m_window->hide();
}

bool UpdateWindow::visible() const
{
    return m_window && m_window->isVisible();
}

UpdateDriver::Window UpdateWindow::hooks()
{
    // The driver may keep these callbacks longer than this object lives; they then do nothing, and
    // the window counts as not visible.
    const QPointer<UpdateWindow> self(this);
    return { .show =
                 [self] {
                     if (self)
                         self->show();
                 },
        .hide =
            [self] {
                if (self)
                    self->hide();
            },
        .visible = [self] { return self && self->visible(); } };
}

void UpdateWindow::fitOnScreen()
{
    // On Wayland the compositor places windows; the application cannot.
    if (!m_window || QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The geometry leaves out the title bar and borders, and setGeometry() takes the same measure,
    // so the two agree.
    const QRect frame = m_window->geometry();
    const QRect fitted = UpdateDriver::fitOnScreen(frame, screen->availableGeometry());
    if (fitted != frame)
        m_window->setGeometry(fitted);
}

bool UpdateWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
        // Another window may still refuse, and then the application runs on.
        m_quitting = true;
        // A zero timer fires only once control is back in the event loop, so the flag is still set
        // while the Quit event closes the windows.
        QTimer::singleShot(0, this, [this] { m_quitting = false; });
        return false;
    }
    if (event->type() == QEvent::Close && watched == m_window && !m_quitting) {
        // The window stays made; what closing means depends on the stage.
        event->ignore();
        if (m_closeAsked)
            m_closeAsked();
        // Stopping the event here keeps the window's own handler from accepting the close after
        // all.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Lumivane
