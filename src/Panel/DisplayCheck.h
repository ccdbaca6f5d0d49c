#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace Lumivane {

class AppModel;

// "Check Displays Again" for one view: runs the model's check, one at a time, and says that it runs, then
// what it found. A check that changes nothing would otherwise look like a press that did nothing.
class DisplayCheck final : public QObject
{
    Q_OBJECT

public:
    // `found` counts the displays the view shows once a check has ended.
    DisplayCheck(AppModel& model, std::function<int()> found, QObject* parent = nullptr);

    // A press while a check runs joins it, so the button can stay enabled and keep the keyboard's place.
    void run();
    bool isRunning() const { return m_running; }
    QString note() const { return note(m_running, m_found); }
    // `found` is nothing before any check has ended.
    static QString note(bool running, std::optional<int> found);

Q_SIGNALS:
    void changed();

private:
    AppModel& m_model;
    const std::function<int()> m_count;
    bool m_running = false;
    std::optional<int> m_found;
};

} // namespace Lumivane
