#pragma once

#include "NewScheduleForm.h"
#include "PaneModel.h"
#include "SolarLocationCard.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <QVariantList>

namespace Lumivane {

class AppModel;
class Clock;
class Notifications;
class SavedToast;

// The Schedules pane: the schedules with a switch and a delete button each, the form that adds one, and
// the location sunrise and sunset are worked out from. Every change is saved at once. Main thread only.
class SchedulesPane final : public PaneModel
{
    Q_OBJECT
    // Each entry: id, enabled, name, trigger, problem, ruleBefore.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString listNote READ listNote NOTIFY changed)
    Q_PROPERTY(Lumivane::NewScheduleForm* form READ form CONSTANT)
    Q_PROPERTY(Lumivane::SolarLocationCard* location READ location CONSTANT)

public:
    // The clock gives today and times the menus' type-to-select; days run in `zone`.
    SchedulesPane(AppModel& model, SavedToast& toast, Notifications& notifications, Clock& clock,
        QTimeZone zone = QTimeZone::systemTimeZone(), QObject* parent = nullptr);

    // The location fields show the stored location.
    void appear() override;

    QVariantList rows() const;
    // A row's trigger: a clock time as the locale writes times ("8:00 PM", "20:00"), as the sun line
    // and the time menus do; an offset from the sun in words.
    static QString triggerLabel(const Schedule::Trigger& trigger, const QLocale& locale);
    // Why a schedule cannot run, and where to mend it; empty when it can. A sunrise or sunset schedule
    // needs the location.
    static QString runProblem(const Schedule::Trigger& trigger, bool hasLocation);
    // Why the list is empty or cannot be added to; empty when there is nothing to say.
    QString listNote() const;
    NewScheduleForm* form() { return &m_form; }
    SolarLocationCard* location() { return &m_location; }

    Q_INVOKABLE void setEnabled(const QString& id, bool on);
    Q_INVOKABLE void remove(const QString& id);

Q_SIGNALS:
    void changed();

private:
    AppModel& m_model;
    SavedToast& m_toast;
    NewScheduleForm m_form;
    SolarLocationCard m_location;
};

} // namespace Lumivane
