#pragma once

#include "LumivaneCore/JSONStore.h"
#include "LumivaneCore/WindowPlaces.h"
#include "Platform/Clock.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWindow>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QScreen;

namespace Lumivane {

class FlightRecorder;

// Remembers where each of the application's windows was, per screen, and puts a window back there when
// it opens again. A move saves 0.25 s after the last one, and never within 1.5 s of a change of the
// screens, when the window system is still moving windows about by itself.
//
// Where the window system lets an application place its windows (X11) the keeper restores the place;
// where the compositor places them (Wayland) it restores only the size. Main thread.
class WindowKeeper final : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        FlightRecorder& recorder;
        // "window-places.json".
        QString placesPath;
        // Whether places are kept for a window name; read at every restore and save.
        std::function<bool(const QString&)> remembers = [](const QString&) { return true; };
        // The key a screen's places are kept under.
        std::function<QString(const QScreen*)> screenKey;
        // The window system lets the application place its windows.
        bool placesWindows = true;
        // The kind of control under a point of a window (its class name), or nothing over an empty part;
        // none finds no controls.
        std::function<std::optional<QString>(QWindow*, QPointF)> controlAt = {};
    };

    static constexpr Clock::Duration saveDelay = std::chrono::milliseconds(250);
    static constexpr Clock::Duration screensSettle = std::chrono::milliseconds(1500);
    // A double click this far from a kept window's top, away from its controls, puts the window back in
    // the middle of its screen.
    static constexpr qreal stripHeight = 28;

    // Follows the application's screens when there is a GUI application.
    WindowKeeper(Clock& clock, Services services, QObject* parent = nullptr);
    ~WindowKeeper() override;

    // Starts keeping the window, after its opener has sized and placed it; true when a saved place was
    // applied. Keeping a window again replaces its keeper.
    bool keep(QWindow* window, const QString& name);
    bool isKept(const QWindow* window) const;
    // Forgets the window's places and centres it on its screen.
    void recenter(QWindow* window);

    void setRemembers(std::function<bool(const QString&)> remembers);

    // The screens were added, removed, rearranged or resized.
    void screensChanged();

    // Whether the window system places windows itself.
    static bool compositorPlacesWindows();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Keeper
    {
        QPointer<QWindow> window;
        QString name;
        // The frame the keeper itself last gave the window; seeing it again is no move of the user's.
        std::optional<QRect> applied;
        std::uint64_t pendingSave = 0;
        QList<QMetaObject::Connection> connections;
    };

    void moved(Keeper& keeper);
    // A double click in the window's top strip; whether it is swallowed.
    bool stripDoubleClicked(QWindow* window, QPointF at);
    void save(QWindow* window, const QString& name);
    std::optional<QRectF> savedFrame(const QWindow* window, const QString& name) const;
    Keeper* keeperOf(const QWindow* window);
    void drop(std::unique_ptr<Keeper>& keeper);
    void followScreen(QScreen* screen);
    void recordUnsaved(const QString& error);

    Clock& m_clock;
    Services m_services;
    JSONStore<WindowPlaces> m_store;
    std::vector<std::unique_ptr<Keeper>> m_keepers;
    std::optional<Clock::Duration> m_screensChangedAt;
    std::uint64_t m_nextSave = 0;
};

} // namespace Lumivane
