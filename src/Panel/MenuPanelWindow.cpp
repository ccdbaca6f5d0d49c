/*
 * Owns the panel's QML view and its view model, and steers opening, placing and closing. The
 * constructor loads the view and passes the view model's requests on as signals. Showing stores
 * the anchor, which later placements reuse whenever the content changes height. Closing, whether
 * by request, by toggling or by lost focus, goes through hide, so the view model and listeners
 * hear of it once per opening.
 */
#include "MenuPanelWindow.h"

#include "MenuPanelPlacement.h"
#include "SoundViewModel.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QtMath>

namespace Lumivane {

MenuPanelWindow::MenuPanelWindow(AppModel& model, PanelHooks hooks, QObject* parent)
    : MenuPanelWindow(model, std::move(hooks), nullptr, parent)
{ }

MenuPanelWindow::MenuPanelWindow(AppModel& model, PanelHooks hooks, QQmlEngine& engine, QObject* parent)
    : MenuPanelWindow(model, std::move(hooks), &engine, parent)
{ }

MenuPanelWindow::MenuPanelWindow(AppModel& model, PanelHooks hooks, QQmlEngine* engine, QObject* parent)
    : QObject(parent)
    , m_viewModel(std::make_unique<PanelViewModel>(model, std::move(hooks)))
    // Without an engine the view makes one of its own.
    , m_view(std::make_unique<QQuickView>(engine, nullptr))
{
    m_view->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_view->setTitle(QStringLiteral("Lumivane"));
    m_view->setColor(Qt::transparent);
    m_view->setResizeMode(QQuickView::SizeViewToRootObject);
    m_view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Must come before setSource, which creates the root item with these properties.
    m_view->setInitialProperties(
        { { QStringLiteral("panel"), QVariant::fromValue<QObject*>(m_viewModel.get()) } });
    m_view->setSource(viewUrl(QStringLiteral("MenuContent.qml")));
    // Works only once the source is loaded, since it sets a property on the root item.
    setOpen(false);

    connect(m_viewModel.get(), &PanelViewModel::closeRequested, this, &MenuPanelWindow::hide);
    connect(m_viewModel.get(), &PanelViewModel::commandRequested, this, &MenuPanelWindow::commandRequested);
    connect(m_viewModel.get(), &PanelViewModel::urlRequested, this, &MenuPanelWindow::urlRequested);
    connect(m_viewModel.get(), &PanelViewModel::revealRequested, this, &MenuPanelWindow::revealRequested);
    connect(m_viewModel.get(), &PanelViewModel::displaySettingsRequested, this,
        &MenuPanelWindow::displaySettingsRequested);

    // The panel grows and shrinks with its content; it stays against its anchor.
    connect(m_view.get(), &QQuickView::heightChanged, this, [this] {
        // A hidden panel is left alone, as showAt places it anyway.
        if (m_view->isVisible())
            place();
    });
    connect(m_view.get(), &QWindow::activeChanged, this, [this] {
        // Only a loss of focus that follows a gain closes the panel, so one that was shown but has
        // not yet been activated stays open.
        if (m_view->isActive()) {
            m_wasActive = true;
        } else if (m_wasActive && m_view->isVisible()) {
            hide();
        }
    });
}

MenuPanelWindow::~MenuPanelWindow()
{
    // The view's items refer to the view model: the view goes first.
    m_view.reset();
}

QUrl MenuPanelWindow::viewUrl(const QString& file)
{
    // The module keeps its files under its own path in the resources' import folder.
    return QUrl(QStringLiteral("qrc:/qt/qml/Lumivane/Panel/") + file);
}

QQuickItem* MenuPanelWindow::panel() const
{
    return m_view->rootObject();
}

// The value goes straight to the root item and is not stored here; when the panel failed to load,
// the call does nothing.
void MenuPanelWindow::setDark(bool dark)
{
    if (QQuickItem* root = panel())
        root->setProperty("dark", dark);
}

void MenuPanelWindow::setSound(SoundViewModel* sound)
{
    if (QQuickItem* root = panel())
        root->setProperty("sound", QVariant::fromValue<QObject*>(sound));
}

void MenuPanelWindow::setOpen(bool open)
{
    if (QQuickItem* root = panel())
        root->setProperty("open", open);
}

QScreen* MenuPanelWindow::anchorScreen() const
{
    QScreen* screen = QGuiApplication::screenAt(m_anchor.center());
    // The anchor may lie on no screen. The primary screen can be null too, so callers check the
    // result.
    return screen ? screen : QGuiApplication::primaryScreen();
}

void MenuPanelWindow::fitRoom()
{
    // The panel is never taller than the room beside its anchor on the anchor's screen.
    if (const QScreen* screen = anchorScreen()) {
        const QRect available = screen->availableGeometry();
        // The strip is the height the panel must leave free. With a usable area from 0 to 1000 and
        // an icon at 0 that is 30 high, the room starts at 34 and is 966 high, so the strip is 34;
        // for a pointer it is 0.
        m_viewModel->setTrayStrip(
            available.height() - MenuPanelPlacement::room(m_anchor, available).height());
    }
}

void MenuPanelWindow::place()
{
    QScreen* screen = anchorScreen();
    if (!screen)
        return;
    m_view->setScreen(screen);
    m_view->setPosition(MenuPanelPlacement::topLeft(m_anchor, m_view->size(), screen->availableGeometry()));
}

void MenuPanelWindow::showAt(const QRect& anchor)
{
    m_anchor = anchor;
    const bool wasVisible = m_view->isVisible();
    // Before sizing: what the panel shows only while open counts towards its height.
    if (!wasVisible)
        setOpen(true);
    fitRoom();
    // Rounded up so that a fractional size is not cut off, and done before placing, which reads
    // the view's size.
    if (QQuickItem* root = panel())
        m_view->resize(qCeil(root->width()), qCeil(root->height()));
    place();
    m_wasActive = false;
    m_view->show();
    m_view->raise();
    m_view->requestActivate();
    // Showing a panel that is already open only moves and raises it, without a second notice.
    if (!wasVisible) {
        m_viewModel->showing();
        Q_EMIT shown();
    }
}

void MenuPanelWindow::toggleAt(const QRect& anchor)
{
    if (isVisible())
        hide();
    else
        showAt(anchor);
}

void MenuPanelWindow::hide()
{
    if (!m_view->isVisible())
        return;
    // Cleared before the view hides, so that the focus lost by hiding does not count as a reason
    // to close.
    m_wasActive = false;
    m_view->hide();
    setOpen(false);
    m_viewModel->hiding();
    Q_EMIT hidden();
}

bool MenuPanelWindow::isVisible() const
{
    return m_view->isVisible();
}

} // namespace Lumivane
