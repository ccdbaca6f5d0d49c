/*
 * Draws a reading on a see-through Qt Quick window and keeps that window sized, placed and visible
 * in step with its timing object. A show stores the reading, builds the window if there is none,
 * fits it to the card and then starts the timing, whose signals come back to switch the card and
 * the window. The QML view reads its texts and lit segments through the getters when
 * readingChanged fires. A later change of the card's implicit size fits the window again, with the
 * display ID and compositor state kept from the last show.
 */
#include "OnScreenDisplayWindow.h"

#include "Deck/IconRegistry.h"
#include "OnScreenDisplayBar.h"
#include "OnScreenDisplayPlacement.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QPolygon>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <xcb/xcb.h>

namespace Lumivane {

namespace {

// The card's rounded corners, as HUDView.qml draws them.
constexpr qreal cornerRadius = 26;

bool isWayland()
{
    // A prefix test, since Qt's Wayland plugins also go by longer names such as wayland-egl.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

OnScreenDisplayWindow::OnScreenDisplayWindow(Clock& clock, ScreenSource screens, QObject* parent)
    : QObject(parent)
    , m_timing(clock)
    , m_screens(std::move(screens))
{
    // Signal to signal: the timing's change becomes the notifier of cardVisible, whose getter
    // reads the timing directly, so no second copy of the flag has to be kept in step.
    connect(
        &m_timing, &OnScreenDisplayTiming::visibleChanged, this, &OnScreenDisplayWindow::cardVisibleChanged);
    connect(&m_timing, &OnScreenDisplayTiming::onScreenChanged, this, &OnScreenDisplayWindow::updateOnScreen);
}

// Defined here because the header only forward-declares QQuickView, and the unique_ptr needs the
// complete type to delete it.
OnScreenDisplayWindow::~OnScreenDisplayWindow() = default;

void OnScreenDisplayWindow::show(const HUDReading& reading, std::uint32_t displayID, double seconds)
{
    // An equal reading sends no signal, so the view's bindings stay as they are, but the rest of
    // the show still runs and starts the hide time anew.
    if (m_reading != reading) {
        m_reading = reading;
        Q_EMIT readingChanged();
    }
    // Asked at each show, as a compositor can start or stop while the application runs. It has to
    // come before fit(), which picks the window's mask from m_composited.
    if (const bool composited = compositorRuns(); composited != m_composited) {
        m_composited = composited;
        Q_EMIT compositedChanged();
    }
    m_displayID = displayID;
    if (!m_window)
        makeWindow();
    // Size and place are set before the timing puts the window on screen, so that it does not
    // appear elsewhere first and then jump.
    fit();
    m_timing.show(seconds);
    // Already on screen: the timing did not change that, but the window may have been hidden by the
    // desktop meanwhile.
    updateOnScreen();
}

QString OnScreenDisplayWindow::symbol() const
{
    if (!m_reading)
        return {};
    // Presets name their symbols in stored data, which may name one the icon set does not draw.
    return IconRegistry::path(m_reading->symbol).isEmpty() ? QStringLiteral("slider.horizontal.3")
                                                           : m_reading->symbol;
}

QString OnScreenDisplayWindow::displayName() const
{
    return m_reading ? m_reading->displayName : QString();
}

QString OnScreenDisplayWindow::caption() const
{
    return m_reading && m_reading->caption ? *m_reading->caption : QString();
}

QString OnScreenDisplayWindow::problem() const
{
    return m_reading && m_reading->problem ? *m_reading->problem : QString();
}

int OnScreenDisplayWindow::litSegments() const
{
    return m_reading ? OnScreenDisplayBar::litSegments(m_reading->value) : 0;
}

int OnScreenDisplayWindow::segments()
{
    return OnScreenDisplayBar::segments;
}

QQuickWindow* OnScreenDisplayWindow::window() const
{
    return m_window.get();
}

Qt::WindowFlags OnScreenDisplayWindow::windowFlags(bool wayland)
{
    const Qt::WindowFlags always = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
        | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint;
    return always | (wayland ? Qt::Tool : Qt::ToolTip);
}

QList<ScreenFrame> OnScreenDisplayWindow::framesOf(const std::vector<Screen>& screens)
{
    const QList<QScreen*> desktop = QGuiApplication::screens();
    const QScreen* primary = QGuiApplication::primaryScreen();
    // Without a primary screen the ratio is 1, which leaves unmatched frames unscaled.
    const qreal ratio = primary ? primary->devicePixelRatio() : 1.0;
    QList<ScreenFrame> frames;
    for (const Screen& screen : screens) {
        ScreenFrame frame { screen.displayNumber, {}, screen.isPrimary };
        // A screen without a name matches nothing here, else it could pair with a desktop screen
        // whose name is empty too.
        const auto named = std::find_if(desktop.begin(), desktop.end(), [&](const QScreen* candidate) {
            return !screen.name.isEmpty() && candidate->name() == screen.name;
        });
        // A matched screen brings Qt's own geometry. Otherwise both origin and size are divided:
        // at ratio 2, a frame at 3840,0 of 3840 by 2160 becomes one at 1920,0 of 1920 by 1080.
        if (named != desktop.end())
            frame.frame = QRectF((*named)->geometry());
        else
            frame.frame
                = QRectF(QPointF(screen.frame.topLeft()) / ratio, QSizeF(screen.frame.size()) / ratio);
        frames.append(frame);
    }
    return OnScreenDisplayPlacement::withMainScreen(
        frames, primary ? std::optional(QRectF(primary->geometry())) : std::nullopt);
}

void OnScreenDisplayWindow::makeWindow()
{
    m_window = std::make_unique<QQuickView>();
    m_window->setFlags(windowFlags(isWayland()));
    m_window->setColor(Qt::transparent);
    // The card is stretched to the window, while fit() sizes the window from the card's implicit
    // size. The two do not chase each other as long as the implicit size does not depend on the
    // actual one.
    m_window->setResizeMode(QQuickView::SizeRootObjectToView);
    m_window->setTitle(QStringLiteral("Lumivane"));
    m_window->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Must come before setSource, because initial properties are applied when the root object is
    // created.
    m_window->setInitialProperties({ { QStringLiteral("display"), QVariant::fromValue<QObject*>(this) } });
    m_window->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Lumivane/Panel/HUDView.qml")));
    QStringList errors;
    // A qrc source loads synchronously, so the errors are complete at this point.
    for (const QQmlError& error : m_window->errors())
        errors.append(error.toString());
    m_loadErrors = errors.join(QLatin1Char('\n'));
    // A problem's text makes the card taller than a level's.
    if (QQuickItem* card = m_window->rootObject()) {
        connect(card, &QQuickItem::implicitWidthChanged, this, &OnScreenDisplayWindow::fit);
        connect(card, &QQuickItem::implicitHeightChanged, this, &OnScreenDisplayWindow::fit);
    }
}

void OnScreenDisplayWindow::fit()
{
    if (!m_window)
        return;
    const QQuickItem* card = m_window->rootObject();
    // With no root object, as after a failed load, the window takes the default size.
    const QSize size = card ? QSizeF(card->implicitWidth(), card->implicitHeight()).toSize()
                            : OnScreenDisplayPlacement::windowSize.toSize();
    // A card that has no implicit size yet leaves the window alone; the size change that follows
    // calls fit() again.
    if (size.isEmpty())
        return;
    // The present position stands on Wayland and where no placement is found.
    QPoint topLeft = m_window->position();
    if (!isWayland()) {
        const QList<ScreenFrame> screens = m_screens ? m_screens() : QList<ScreenFrame>();
        if (const std::optional<QPointF> origin
            = OnScreenDisplayPlacement::place(m_displayID, screens, QSizeF(size))) {
            topLeft = origin->toPoint();
            // The middle decides which screen the window belongs to, since a corner could lie on a
            // neighbour. A 300 by 80 card at 810,900 is looked up at 960,940.
            const QPoint centre = topLeft + QPoint(size.width() / 2, size.height() / 2);
            if (QScreen* screen = QGuiApplication::screenAt(centre); screen && screen != m_window->screen())
                m_window->setScreen(screen);
        }
    }
    // Size and place in one step, so that the bottom edge never moves while the card grows.
    if (m_window->geometry() != QRect(topLeft, size))
        m_window->setGeometry(QRect(topLeft, size));
    // A window without a compositor shows black where it is see-through: it takes the card's shape.
    const QRegion mask = m_composited || isWayland() ? QRegion() : cardShape(size);
    // An empty region takes the mask off, so a window shaped earlier gets its full rectangle back
    // once a compositor runs.
    if (mask != m_window->mask())
        m_window->setMask(mask);
}

QRegion OnScreenDisplayWindow::cardShape(const QSize& card)
{
    if (card.isEmpty())
        return {};
    QPainterPath outline;
    outline.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(card)), cornerRadius, cornerRadius);
    return QRegion(outline.toFillPolygon().toPolygon());
}

bool OnScreenDisplayWindow::compositorRuns()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    // Without a connection there is nobody to ask, and the window keeps its full rectangle.
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return true;
    // The screen that DISPLAY names, as in ":0.1"; the first one when it names none.
    int screen = 0;
    const QByteArray display = qgetenv("DISPLAY");
    // In ":0.1" the dot follows the colon and gives screen 1. A dot in a host name stands before
    // the colon and is ignored, and an unset variable gives -1 for both, which leaves screen 0.
    if (const qsizetype dot = display.lastIndexOf('.'); dot > display.lastIndexOf(':'))
        screen = display.mid(dot + 1).toInt();
    const QByteArray selection = "_NET_WM_CM_S" + QByteArray::number(screen);
    // The reply is allocated by xcb and has to be released with free. Waiting for it blocks for a
    // round trip to the X server.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection,
            xcb_intern_atom(connection, 1, quint16(selection.size()), selection.constData()), nullptr),
        &std::free);
    // The request asks for the atom only if it exists, so none means that no client has used the
    // selection's name and no compositor can own it.
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
        &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

void OnScreenDisplayWindow::updateOnScreen()
{
    if (!m_window)
        return;
    // Compares the wanted state with the window's own, not with an earlier call, so a repeated
    // call does nothing and a window hidden from outside comes back.
    if (m_timing.isOnScreen() && !m_window->isVisible())
        m_window->show();
    else if (!m_timing.isOnScreen() && m_window->isVisible())
        m_window->hide();
}

} // namespace Lumivane
