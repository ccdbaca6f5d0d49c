#pragma once

#include "AppModel/SettingsPane.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QVariantList>
#include <functional>
#include <optional>

class QQmlEngine;

namespace Lumivane {

class AppModel;
class LogLock;
class SoundViewModel;

// Holds the one Settings window: opens it on a pane, brings a visible one forward (switching its pane
// when one is asked for), and lets it go when it closes.
class SettingsWindowHost final : public QObject
{
    Q_OBJECT

public:
    static constexpr QSize minimumSize { 940, 660 };
    static constexpr QSize maximumSize { 1240, 3000 };

    // Called with each new window before it shows, so that the application can put it where it was.
    using KeepPlace = std::function<void(QWindow* window)>;

    SettingsWindowHost(QQmlEngine& engine, KeepPlace keepPlace, AppModel& model, LogLock* logLock,
        QObject* parent = nullptr);
    ~SettingsWindowHost() override;

    void open(std::optional<SettingsPane> pane);
    // The sound pane's model; without one the pane stays empty. It outlives the host.
    void setSound(SoundViewModel* sound) { m_sound = sound; }
    QQuickWindow* window() const { return m_window; }
    // The panes in rail order, as the window lists them: [{name, title}].
    static QVariantList panes();
    static QString title(SettingsPane pane);

Q_SIGNALS:
    void opened(QQuickWindow* window);
    // The window could not be made; the reason is the view's error.
    void failed(const QString& reason);
    void closed();

private:
    void release();

    QQmlEngine& m_engine;
    const KeepPlace m_keepPlace;
    AppModel& m_model;
    LogLock* m_logLock;
    SoundViewModel* m_sound = nullptr;
    QPointer<QQuickWindow> m_window;
};

} // namespace Lumivane
