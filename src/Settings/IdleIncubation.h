#pragma once

#include <QObject>
#include <QQmlIncubationController>
#include <QTimer>
#include <chrono>

namespace Lumivane {

// Makes the views a Loader loads asynchronously a slice at a time, one slice per turn of the event loop,
// so that making a large view never holds up a frame or a key for long. Without a controller such as
// this, an engine makes every view at once.
class IdleIncubation final : public QObject, public QQmlIncubationController
{
    Q_OBJECT

public:
    // A slice ends only between two objects or bindings, and one of them (the first text in a font, say)
    // can take several milliseconds by itself: the slice leaves it room within a frame.
    static constexpr std::chrono::milliseconds slice { 3 };

    explicit IdleIncubation(QObject* parent = nullptr);

protected:
    void incubatingObjectCountChanged(int count) override;

private:
    void step();

    QTimer m_turn;
};

} // namespace Lumivane
