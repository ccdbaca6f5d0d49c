#pragma once

#include "UpdateDriver.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <functional>

class QQmlEngine;

namespace Lumivane {

class UpdateSession;

// The update window: 600 px wide and as tall as its content, made by its first show and only hidden
// afterwards; its close box asks the driver what to do. Main thread.
class UpdateWindow final : public QObject
{
    Q_OBJECT

public:
    static constexpr int width = 600;

    // `keepPlace` registers the window for place memory once made; `closeAsked` answers the close box.
    UpdateWindow(QQmlEngine& engine, UpdateSession& session, std::function<void(QWindow*)> keepPlace,
        std::function<void()> closeAsked, QObject* parent = nullptr);
    ~UpdateWindow() override;

    void show();
    void hide();
    bool visible() const;
    QQuickWindow* window() const { return m_window; }
    // The hooks the driver shows and hides the window through.
    UpdateDriver::Window hooks();

private:
    bool make();
    void fitOnScreen();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QQmlEngine& m_engine;
    UpdateSession& m_session;
    std::function<void(QWindow*)> m_keepPlace;
    std::function<void()> m_closeAsked;
    // The application is closing its windows to quit.
    bool m_quitting = false;
    QPointer<QQuickWindow> m_window;
};

} // namespace Lumivane
