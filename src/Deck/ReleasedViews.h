#pragma once

#include <QObject>
#include <QTimer>

class QQmlEngine;
class QWindow;

namespace Lumivane {

// Gives back what a closed window's views took. Once a watched window has gone, the engine lets go of
// the compiled views no window uses any more and of its garbage, and the heap hands its free memory back
// to the system. A window opened again is compiled and made afresh, as it was the first time.
class ReleasedViews final : public QObject
{
    Q_OBJECT

public:
    explicit ReleasedViews(QQmlEngine& engine, QObject* parent = nullptr);

    // Trims after the window is destroyed.
    void watch(QWindow* window);
    // Trims now.
    void trim();
    int trims() const { return m_trims; }

private:
    QQmlEngine& m_engine;
    // After the window's items, which go after its destroyed signal.
    QTimer m_soon;
    int m_trims = 0;
};

} // namespace Lumivane
