#pragma once

#include "AppModel/DisplayRow.h"

#include <QObject>
#include <QString>
#include <optional>
#include <vector>

namespace Lumivane {

class AppModel;

// "Check Displays Again" for one view: runs the model's check, one at a time, and says that it runs, then
// what it found. A check that changes nothing would otherwise look like a press that did nothing.
class DisplayCheck final : public QObject
{
    Q_OBJECT

public:
    // What a check found: the displays whose levels can be set, and those it cannot reach.
    struct Found
    {
        int answering = 0;
        int unreachable = 0;

        friend bool operator==(const Found&, const Found&) = default;
    };

    explicit DisplayCheck(AppModel& model, QObject* parent = nullptr);

    // A press while a check runs joins it, so the button can stay enabled and keep the keyboard's place.
    void run();
    bool isRunning() const { return m_running; }
    QString note() const { return note(m_running, m_found); }
    // `found` is nothing before any check has ended.
    static QString note(bool running, std::optional<Found> found);
    static Found tally(const std::vector<DisplayRow>& rows);

Q_SIGNALS:
    void changed();
    // A check ended; note() says what it found.
    void finished();

private:
    AppModel& m_model;
    bool m_running = false;
    std::optional<Found> m_found;
};

} // namespace Lumivane
