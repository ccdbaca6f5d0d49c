#include "SettingsWindowHost.h"

#include "AppModel/AppModel.h"
#include "LumivaneCore/Branding.h"
#include "LumivaneCore/LogLock.h"
#include "Panel/SoundViewModel.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QScreen>

namespace Lumivane {

namespace {

constexpr SettingsPane railOrder[] { SettingsPane::general, SettingsPane::displays, SettingsPane::sound,
    SettingsPane::keys, SettingsPane::presets, SettingsPane::schedules, SettingsPane::log,
    SettingsPane::about };

} // namespace

SettingsWindowHost::SettingsWindowHost(
    QQmlEngine& engine, KeepPlace keepPlace, AppModel& model, LogLock* logLock, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_keepPlace(std::move(keepPlace))
    , m_model(model)
    , m_logLock(logLock)
{ }

SettingsWindowHost::~SettingsWindowHost()
{
    if (QQuickWindow* window = m_window) {
        // A window going away hides itself; that is no closing by the user.
        window->disconnect(this);
        delete window;
    }
}

QString SettingsWindowHost::title(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::general:
        return QStringLiteral("General");
    case SettingsPane::displays:
        return QStringLiteral("Displays");
    case SettingsPane::sound:
        return QStringLiteral("Sound");
    case SettingsPane::keys:
        return QStringLiteral("Keys");
    case SettingsPane::presets:
        return QStringLiteral("Presets");
    case SettingsPane::schedules:
        return QStringLiteral("Schedules");
    case SettingsPane::log:
        return QStringLiteral("Activity Log");
    case SettingsPane::about:
        return QStringLiteral("About");
    }
    return {};
}

QVariantList SettingsWindowHost::panes()
{
    QVariantList list;
    for (const SettingsPane pane : railOrder)
        list.append(QVariantMap {
            { QStringLiteral("name"), rawValue(pane) }, { QStringLiteral("title"), title(pane) } });
    return list;
}

void SettingsWindowHost::open(std::optional<SettingsPane> pane)
{
    if (m_window && m_window->isVisible() && m_window->windowState() != Qt::WindowMinimized) {
        if (pane) {
            m_model.setPendingPane(pane);
            m_window->setProperty("pane", rawValue(*pane));
            if (*pane == SettingsPane::log && m_logLock)
                m_logLock->askIfLocked();
        }
        m_window->raise();
        m_window->requestActivate();
        return;
    }
    release();

    const SettingsPane shown = pane.value_or(SettingsPane::general);
    QQmlComponent component(
        &m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Lumivane/Settings/SettingsWindow.qml")));
    // Qt makes nothing of a component that did not load, and may crash trying.
    if (!component.isReady()) {
        qWarning("Settings window not made: %s", qPrintable(component.errorString()));
        emit failed(component.errorString().trimmed());
        return;
    }
    QObject* made = component.createWithInitialProperties(
        { { QStringLiteral("panes"), panes() }, { QStringLiteral("pane"), rawValue(shown) },
            { QStringLiteral("sound"), QVariant::fromValue<QObject*>(m_sound) } });
    auto* window = qobject_cast<QQuickWindow*>(made);
    if (!window) {
        qWarning("Settings window not made: %s", qPrintable(component.errorString()));
        delete made;
        emit failed(component.errorString().trimmed());
        return;
    }
    m_window = window;
    m_model.setPendingPane(shown);
    window->setTitle(Branding::productName() + QStringLiteral(" Settings"));
    window->setMinimumSize(minimumSize);
    window->setMaximumSize(maximumSize);
    window->resize(minimumSize);
    if (QScreen* screen = window->screen()) {
        QRect frame(QPoint(), minimumSize);
        frame.moveCenter(screen->availableGeometry().center());
        window->setPosition(frame.topLeft());
    }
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
    window->show();
    window->raise();
    window->requestActivate();
    emit opened(window);
}

void SettingsWindowHost::release()
{
    if (QQuickWindow* window = m_window) {
        m_window.clear();
        window->disconnect(this);
        window->deleteLater();
    }
}

} // namespace Lumivane
