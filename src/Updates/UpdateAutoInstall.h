#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>

class QWindow;

namespace Lumivane {

// Installs a downloaded update at a moment when nobody is using the application: at once when the
// person is not, else when the application loses focus, a window closes, or every 300 s. Main thread.
class UpdateAutoInstall final : public QObject
{
    Q_OBJECT

public:
    using Record = std::function<void(const QString& event, const QMap<QString, QString>& fields)>;
    using Later = std::function<void(std::chrono::milliseconds, std::function<void()>)>;

    // What a window tells about being usable.
    struct WindowFacts
    {
        bool visible = false;
        bool canTakeFocus = false;
        bool minimized = false;
    };
    // What tells whether the person is using the application.
    struct Facts
    {
        // A menu is open or a drag runs.
        bool tracking = false;
        bool active = false;
        QList<WindowFacts> windows;
    };

    struct Services
    {
        // The application's state now; the running application's by default.
        std::function<Facts()> facts {};
        // Runs an action after a delay on the main thread; a single-shot timer by default.
        Later later {};
        // Follow the application's focus and its windows closing.
        bool followApplication = true;
    };

    static constexpr std::chrono::milliseconds attemptDelay { 1000 };
    static constexpr std::chrono::seconds watchInterval { 300 };

    explicit UpdateAutoInstall(QObject* parent = nullptr);
    UpdateAutoInstall(Services services, QObject* parent = nullptr);

    // While it answers true the install waits (an unsent report, an open preset editor).
    void setIsBusy(std::function<bool()> isBusy) { m_isBusy = std::move(isBusy); }
    void setRecord(Record record) { m_record = std::move(record); }

    // Hands over an install; one waiting before is dropped (its `superseded` runs) without running.
    void installWhenIdle(
        const QString& version, std::function<void()> action, std::function<void()> superseded = {});
    // Drops the waiting install and stops watching.
    void finish();

    bool hasPending() const { return bool(m_pending); }
    std::function<void()> pending() const { return m_pending; }
    QString version() const { return m_version; }
    bool watching() const { return m_timer.isActive(); }
    void record(const QString& event, const QMap<QString, QString>& fields) const;

    // Whether the person uses the application, from its facts.
    static bool personIsUsingApp(const Facts& facts);
    // The running application's facts.
    static Facts applicationFacts();

public Q_SLOTS:
    // The application lost focus or a window closed: an attempt follows a moment later.
    void attemptSoon();
    void attempt();

private:
    void watch();
    bool eventFilter(QObject* watched, QEvent* event) override;

    Services m_services;
    std::function<bool()> m_isBusy = [] { return false; };
    Record m_record;
    std::function<void()> m_pending;
    std::function<void()> m_superseded;
    QString m_version;
    QTimer m_timer;
    bool m_following = false;
};

} // namespace Lumivane
