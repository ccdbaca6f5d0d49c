#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <cstdint>

namespace Lumivane {

class Clock;

// A window's "Saved" feedback: shown by every save, hidden 1.5 s after the last one. Each window owns
// one and hands it to its panes.
class SavedToast : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)

public:
    static constexpr std::chrono::milliseconds holdTime { 1500 };

    explicit SavedToast(QObject* parent = nullptr);
    // With the clock that times the hide (tests pass a virtual one); it must outlive the toast's waits.
    explicit SavedToast(Clock& clock, QObject* parent = nullptr);

    bool isVisible() const { return m_visible; }
    // For a toast made by QML: the clock to time later hides with.
    void setClock(Clock& clock) { m_clock = &clock; }

    Q_INVOKABLE void show();

Q_SIGNALS:
    void visibleChanged();

private:
    void setVisible(bool visible);

    Clock* m_clock;
    bool m_visible = false;
    // Every show() starts a new wait; only the latest one may hide.
    std::uint64_t m_showCount = 0;
};

} // namespace Lumivane
