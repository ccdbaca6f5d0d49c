/*
 * Holds one pending update install and runs it once nobody is using the application.
 * installWhenIdle() stores the action and tries it at once; if the person is active or the busy
 * callback answers true, watch() starts a repeating timer and listens for lost focus and closing
 * windows, which lead back to attempt() through attemptSoon(). Each attempt reads the facts
 * afresh, and one that goes ahead clears the state through finish() before the action runs.
 */
#include "UpdateAutoInstall.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

namespace Lumivane {

UpdateAutoInstall::UpdateAutoInstall(QObject* parent)
    : UpdateAutoInstall(Services {}, parent)
{ }

UpdateAutoInstall::UpdateAutoInstall(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    if (!m_services.facts)
        m_services.facts = &UpdateAutoInstall::applicationFacts;
    if (!m_services.later) {
        m_services.later = [this](std::chrono::milliseconds delay, std::function<void()> action) {
            QTimer::singleShot(delay, this, std::move(action));
        };
    }
    m_timer.setInterval(watchInterval);
    connect(&m_timer, &QTimer::timeout, this, &UpdateAutoInstall::attempt);
}

void UpdateAutoInstall::record(const QString& event, const QMap<QString, QString>& fields) const
{
    if (m_record)
        m_record(event, fields);
}

void UpdateAutoInstall::installWhenIdle(
    const QString& version, std::function<void()> action, std::function<void()> superseded)
{
    const std::function<void()> dropped = std::exchange(m_superseded, std::move(superseded));
    const bool replaced = bool(m_pending);
    m_pending = std::move(action);
    m_version = version;
    // Whoever handed over the dropped install forgets it, so one install stays pending.
    if (replaced && dropped)
        dropped();
    record(QStringLiteral("update-auto-install-waiting"), { { QStringLiteral("version"), m_version } });
    // The action may run inside this call; attempt() has then emptied m_pending and no watch is
    // started.
    attempt();
    if (m_pending)
        watch();
}

void UpdateAutoInstall::attempt()
{
    if (!m_pending)
        return;
    // Refusing leaves m_pending and the watch as they are, so the next tick or event tries again.
    if (personIsUsingApp(m_services.facts()) || (m_isBusy && m_isBusy()))
        return;
    // Copied first because finish() empties m_pending. With it empty before the action runs, an
    // attempt made from inside the action finds nothing to install.
    const std::function<void()> action = m_pending;
    const QString version = m_version;
    finish();
    record(QStringLiteral("update-auto-installing"), { { QStringLiteral("version"), version } });
    action();
}

void UpdateAutoInstall::attemptSoon()
{
    if (!m_pending)
        return;
    // Several events may queue several attempts; once one goes ahead, the others find nothing
    // pending. The guarded pointer matters because an injected `later` need not be tied to this
    // object's life.
    m_services.later(attemptDelay, [self = QPointer(this)] {
        if (self)
            self->attempt();
    });
}

void UpdateAutoInstall::watch()
{
    if (m_timer.isActive())
        return;
    if (m_services.followApplication && !m_following) {
        if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            connect(application, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state != Qt::ApplicationActive)
                        attemptSoon();
                });
            application->installEventFilter(this);
            m_following = true;
        }
    }
    m_timer.start();
}

bool UpdateAutoInstall::eventFilter(QObject* watched, QEvent* event)
{
    // A top-level window of the application closing.
    if (event->type() == QEvent::Close && m_pending) {
        // The close event arrives while the window is still visible, so facts read now would count
        // it as usable; the delay lets it hide first.
        if (auto* window = qobject_cast<QWindow*>(watched); window && !window->parent())
            attemptSoon();
    }
    return QObject::eventFilter(watched, event);
}

// Does not call m_superseded: the caller that finishes a pending install still means to run it or
// has given it up itself.
void UpdateAutoInstall::finish()
{
    m_pending = nullptr;
    m_superseded = nullptr;
    m_timer.stop();
    if (m_following) {
        if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            disconnect(application, &QGuiApplication::applicationStateChanged, this, nullptr);
            application->removeEventFilter(this);
        }
        m_following = false;
    }
}

bool UpdateAutoInstall::personIsUsingApp(const Facts& facts)
{
    // A held button counts even when the application is inactive. Otherwise an active application
    // with one minimized window and one tooltip is not in use, while a single visible, focusable
    // window makes it so.
    if (facts.tracking)
        return true;
    if (!facts.active)
        return false;
    return std::any_of(facts.windows.cbegin(), facts.windows.cend(),
        [](const WindowFacts& window) { return window.visible && window.canTakeFocus && !window.minimized; });
}

UpdateAutoInstall::Facts UpdateAutoInstall::applicationFacts()
{
    Facts facts;
    // Qt tells of no menu tracking mode: a held mouse button stands for a drag or an open menu.
    facts.tracking = QGuiApplication::mouseButtons() != Qt::NoButton;
    facts.active = QGuiApplication::applicationState() == Qt::ApplicationActive;
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        const Qt::WindowFlags flags = window->flags();
        const Qt::WindowType type = window->type();
        facts.windows.append({ .visible = window->isVisible(),
            .canTakeFocus = !flags.testFlag(Qt::WindowDoesNotAcceptFocus) && type != Qt::ToolTip
                && type != Qt::Popup && type != Qt::SplashScreen,
            .minimized = window->windowStates().testFlag(Qt::WindowMinimized) });
    }
    return facts;
}

} // namespace Lumivane
