/*
 * Follows moves and resizes of the kept windows through their signals and writes each frame to a
 * store once the window has rested. All windows share one store, one ticket counter and one time
 * of the last screen change. A move starts a delayed task that saves only if its ticket is still
 * the window's newest, while frames the keeper sets itself are marked as applied so that they
 * start none. An event filter on each kept window turns a double click in its top strip into a
 * recentring, which also forgets the stored places.
 */
#include "WindowKeeper.h"

#include "LumivaneCore/FileError.h"
#include "LumivaneCore/FlightRecorder.h"
#include "Platform/StartTask.h"
#include "ScreenKey.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <algorithm>

namespace Lumivane {

// m_store takes its path and recorder from the member m_services, as the parameter has been moved
// from; m_services must therefore stay declared before m_store.
WindowKeeper::WindowKeeper(Clock& clock, Services services, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_services(std::move(services))
    , m_store(
          m_services.placesPath, [] { return WindowPlaces(); }, m_services.recorder, clock)
{
    if (!m_services.screenKey)
        m_services.screenKey = ScreenKey::of;
    // Without a GUI application there are no screens to follow, and qGuiApp must not be used.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
            followScreen(screen);
            screensChanged();
        });
        connect(qGuiApp, &QGuiApplication::screenRemoved, this, &WindowKeeper::screensChanged);
        connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &WindowKeeper::screensChanged);
        for (QScreen* screen : QGuiApplication::screens())
            followScreen(screen);
    }
}

// The signal handlers hold references to the Keeper objects, so they are disconnected before those
// are freed.
WindowKeeper::~WindowKeeper()
{
    for (auto& keeper : m_keepers)
        drop(keeper);
}

// Compared by prefix, so that variants such as "wayland-egl" count too.
bool WindowKeeper::compositorPlacesWindows()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Qt removes these connections when the screen object is destroyed, so a removed screen needs no
// undoing here.
void WindowKeeper::followScreen(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &WindowKeeper::screensChanged);
    connect(screen, &QScreen::availableGeometryChanged, this, &WindowKeeper::screensChanged);
}

void WindowKeeper::screensChanged()
{
    // Only the time is noted; save compares it with the clock when a delayed save comes due.
    m_screensChangedAt = m_clock.monotonic();
}

void WindowKeeper::setRemembers(std::function<bool(const QString&)> remembers)
{
    m_services.remembers = std::move(remembers);
}

// Leaves a null pointer in the caller's slot. keep must erase such slots before keeperOf or isKept
// runs again, since both dereference each entry.
void WindowKeeper::drop(std::unique_ptr<Keeper>& keeper)
{
    for (const QMetaObject::Connection& connection : keeper->connections)
        disconnect(connection);
    if (keeper->window)
        keeper->window->removeEventFilter(this);
    keeper.reset();
}

bool WindowKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonDblClick)
        return QObject::eventFilter(watched, event);
    const auto* click = static_cast<const QMouseEvent*>(event);
    auto* window = qobject_cast<QWindow*>(watched);
    // The strip runs from 0 to 28 inclusive, measured from the top of the window's own content.
    // Everything that does not match goes on to its usual handling.
    if (!window || click->button() != Qt::LeftButton || click->position().y() < 0
        || click->position().y() > stripHeight || !keeperOf(window))
        return QObject::eventFilter(watched, event);
    return stripDoubleClicked(window, click->position());
}

bool WindowKeeper::stripDoubleClicked(QWindow* window, QPointF at)
{
    // Full screen has no place to go back to; the click changes nothing.
    if (window->windowStates() & Qt::WindowFullScreen)
        return true;
    // Returning false lets the control under the pointer get its double click. With no controlAt
    // service no control is found, and the window is recentred.
    if (const std::optional<QString> control
        = m_services.controlAt ? m_services.controlAt(window, at) : std::nullopt) {
        m_services.recorder.record(QStringLiteral("window-strip-control"),
            { { QStringLiteral("window"), keeperOf(window)->name }, { QStringLiteral("on"), *control } });
        return false;
    }
    recenter(window);
    return true;
}

WindowKeeper::Keeper* WindowKeeper::keeperOf(const QWindow* window)
{
    const auto found = std::find_if(m_keepers.begin(), m_keepers.end(),
        [&](const std::unique_ptr<Keeper>& keeper) { return keeper->window == window; });
    return found == m_keepers.end() ? nullptr : found->get();
}

bool WindowKeeper::isKept(const QWindow* window) const
{
    return window
        && std::any_of(m_keepers.begin(), m_keepers.end(),
            [&](const std::unique_ptr<Keeper>& keeper) { return keeper->window == window; });
}

bool WindowKeeper::keep(QWindow* window, const QString& name)
{
    if (!window)
        return false;
    // Also clears out keepers whose window has been destroyed, which the QPointer shows as null.
    for (auto& keeper : m_keepers) {
        if (!keeper->window || keeper->window == window)
            drop(keeper);
    }
    std::erase_if(m_keepers, [](const std::unique_ptr<Keeper>& keeper) { return !keeper; });

    auto made = std::make_unique<Keeper>();
    Keeper& keeper = *made;
    keeper.window = window;
    keeper.name = name;
    // The reference stays good when m_keepers grows or is compacted: the vector moves the
    // pointers, not the Keeper objects on the heap.
    const auto follow = [this, &keeper] { moved(keeper); };
    window->installEventFilter(this);
    keeper.connections = {
        connect(window, &QWindow::xChanged, this, follow),
        connect(window, &QWindow::yChanged, this, follow),
        connect(window, &QWindow::widthChanged, this, follow),
        connect(window, &QWindow::heightChanged, this, follow),
    };
    m_keepers.push_back(std::move(made));

    // False means only that no place was applied. The window is followed from here on all the
    // same, and save asks again about the name.
    if (!m_services.remembers(name))
        return false;
    const std::optional<QRectF> frame = savedFrame(window, name);
    if (!frame)
        return false;
    const QRect target = frame->toRect();
    if (m_services.placesWindows) {
        // Set before setGeometry, whose change signals can reach moved at once and would otherwise
        // count as a move by the user.
        keeper.applied = target;
        window->setGeometry(target);
    } else {
        // The position is the window's present one, as only the size is being changed.
        keeper.applied = QRect(window->position(), target.size());
        window->resize(target.size());
    }
    m_services.recorder.record(QStringLiteral("window-restored"), { { QStringLiteral("window"), name } });
    return true;
}

std::optional<QRectF> WindowKeeper::savedFrame(const QWindow* window, const QString& name) const
{
    // The primary screen first, then the others in the system's order.
    QList<WindowPlaces::Display> displays;
    QList<QScreen*> screens = QGuiApplication::screens();
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        screens.removeAll(primary);
        screens.prepend(primary);
    }
    for (const QScreen* screen : screens)
        displays.append({ m_services.screenKey(screen), QRectF(screen->availableGeometry()) });
    // Where the window's place is the compositor's, the saved size is what comes back.
    const bool sizeOnly = !m_services.placesWindows;
    return m_store.load().frame(name, displays, QSizeF(window->size()), sizeOnly,
        sizeOnly ? QSizeF(window->minimumSize()) : QSizeF());
}

void WindowKeeper::moved(Keeper& keeper)
{
    QWindow* window = keeper.window;
    if (!window)
        return;
    // Signals are ignored for as long as the window sits at the applied frame. The first different
    // geometry clears the mark, so a later return to that same frame is saved like any other move.
    if (keeper.applied) {
        if (window->geometry() == *keeper.applied)
            return;
        keeper.applied.reset();
    }
    // Moves at 0, 100 and 200 ms take tickets 1, 2 and 3, and their sleeps end at 250, 350 and 450
    // ms. Only ticket 3 still matches by then, so there is one save, at 450 ms. Tickets start at
    // 1, which leaves 0 to mean that no save is waiting.
    const std::uint64_t ticket = ++m_nextSave;
    keeper.pendingSave = ticket;
    const QPointer<QWindow> watched(window);
    // The task keeps no reference to the Keeper, which may be replaced during the sleep, and looks
    // it up again by window afterwards.
    startTask(this, [this, self = QPointer<WindowKeeper>(this), ticket, watched]() -> QCoro::Task<> {
        co_await m_clock.sleep(saveDelay);
        // Must come first after the sleep: the members may be used only while the object still
        // exists.
        if (!self)
            co_return;
        Keeper* current = keeperOf(watched);
        // The window is tested before the keeper found for it: with a null window, keeperOf can
        // match the keeper of another destroyed one.
        if (!watched || !current || current->pendingSave != ticket)
            co_return;
        current->pendingSave = 0;
        save(watched, current->name);
    });
}

void WindowKeeper::save(QWindow* window, const QString& name)
{
    if (!m_services.remembers(name))
        return;
    // A full-screen frame is that of the screen and would replace the window's own place.
    if (window->windowStates() & Qt::WindowFullScreen)
        return;
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    // With a screen change at 10.0 s, a save due at 11.2 s is dropped and one at 11.5 s goes
    // through. A dropped save is not tried again; the next move starts a new one.
    if (m_screensChangedAt && m_clock.monotonic() - *m_screensChangedAt < screensSettle) {
        m_services.recorder.record(QStringLiteral("window-place-skipped"),
            { { QStringLiteral("window"), name },
                { QStringLiteral("reason"), QStringLiteral("screens-changing") } });
        return;
    }
    // The places are loaded afresh and written back whole, so the entries of other windows are
    // kept.
    WindowPlaces places = m_store.load();
    places.remember(
        QRectF(window->geometry()), name, m_services.screenKey(screen), QRectF(screen->availableGeometry()));
    try {
        m_store.save(places);
    } catch (const FileError& error) {
        // A failed write is only recorded, and the window goes on being followed.
        recordUnsaved(error.text());
    }
}

void WindowKeeper::recordUnsaved(const QString& error)
{
    m_services.recorder.record(
        QStringLiteral("window-places-unsaved"), { { QStringLiteral("error"), error } });
}

// Works for a window that is not kept as well; then there is nothing to forget and no applied
// frame to mark.
void WindowKeeper::recenter(QWindow* window)
{
    if (!window || (window->windowStates() & Qt::WindowFullScreen))
        return;
    Keeper* keeper = keeperOf(window);
    if (keeper) {
        WindowPlaces places = m_store.load();
        places.forget(keeper->name);
        try {
            m_store.save(places);
        } catch (const FileError& error) {
            recordUnsaved(error.text());
        }
        // Cancels a save still waiting from an earlier move, which would store a place again right
        // after it was forgotten. No ticket is ever 0, so the waiting task finds no match.
        keeper->pendingSave = 0;
    }
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRectF visible = screen ? QRectF(screen->availableGeometry()) : QRectF(window->geometry());
    // An 800 by 600 window on a free area of 1920 by 1040 at the origin gets its centre at 960,
    // 520 and so its corner at 560, 220, before the clamp.
    QRectF centred(QPointF(), QSizeF(window->size()));
    centred.moveCenter(visible.center());
    const QRect target = WindowPlaces::clamp(centred, visible).toRect();
    // Marked before the geometry is set, so the centred frame is not saved as a place unless the
    // user moves the window later.
    if (keeper)
        keeper->applied = target;
    window->setGeometry(target);
    m_services.recorder.record(QStringLiteral("window-recentered"),
        { { QStringLiteral("window"), keeper ? keeper->name : QStringLiteral("unkept") } });
}

} // namespace Lumivane
