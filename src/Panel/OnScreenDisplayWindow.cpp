#include "OnScreenDisplayWindow.h"

#include "Deck/IconRegistry.h"
#include "OnScreenDisplayBar.h"
#include "OnScreenDisplayPlacement.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QScreen>
#include <algorithm>

namespace Lumivane {

namespace {

bool isWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

OnScreenDisplayWindow::OnScreenDisplayWindow(Clock& clock, ScreenSource screens, QObject* parent)
    : QObject(parent)
    , m_timing(clock)
    , m_screens(std::move(screens))
{
    connect(
        &m_timing, &OnScreenDisplayTiming::visibleChanged, this, &OnScreenDisplayWindow::cardVisibleChanged);
    connect(&m_timing, &OnScreenDisplayTiming::onScreenChanged, this, &OnScreenDisplayWindow::updateOnScreen);
}

OnScreenDisplayWindow::~OnScreenDisplayWindow() = default;

void OnScreenDisplayWindow::show(const HUDReading& reading, std::uint32_t displayID, double seconds)
{
    if (m_reading != reading) {
        m_reading = reading;
        Q_EMIT readingChanged();
    }
    if (!m_window)
        makeWindow();
    place(displayID);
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
    const qreal ratio = primary ? primary->devicePixelRatio() : 1.0;
    QList<ScreenFrame> frames;
    for (const Screen& screen : screens) {
        ScreenFrame frame { screen.displayNumber, {}, screen.isPrimary };
        const auto named = std::find_if(desktop.begin(), desktop.end(), [&](const QScreen* candidate) {
            return !screen.name.isEmpty() && candidate->name() == screen.name;
        });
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
    m_window->setResizeMode(QQuickView::SizeRootObjectToView);
    m_window->resize(OnScreenDisplayPlacement::windowSize.toSize());
    m_window->setTitle(QStringLiteral("Lumivane"));
    m_window->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_window->setInitialProperties({ { QStringLiteral("display"), QVariant::fromValue<QObject*>(this) } });
    m_window->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Lumivane/Panel/HUDView.qml")));
    QStringList errors;
    for (const QQmlError& error : m_window->errors())
        errors.append(error.toString());
    m_loadErrors = errors.join(QLatin1Char('\n'));
}

void OnScreenDisplayWindow::place(std::uint32_t displayID)
{
    if (isWayland())
        return;
    const QList<ScreenFrame> screens = m_screens ? m_screens() : QList<ScreenFrame>();
    const std::optional<QPointF> origin
        = OnScreenDisplayPlacement::place(displayID, screens, QSizeF(m_window->size()));
    if (!origin)
        return;
    const QPoint topLeft = origin->toPoint();
    const QPoint centre = topLeft + QPoint(m_window->width() / 2, m_window->height() / 2);
    if (QScreen* screen = QGuiApplication::screenAt(centre); screen && screen != m_window->screen())
        m_window->setScreen(screen);
    m_window->setPosition(topLeft);
}

void OnScreenDisplayWindow::updateOnScreen()
{
    if (!m_window)
        return;
    if (m_timing.isOnScreen() && !m_window->isVisible())
        m_window->show();
    else if (!m_timing.isOnScreen() && m_window->isVisible())
        m_window->hide();
}

} // namespace Lumivane
