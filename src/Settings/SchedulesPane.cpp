/*
 * Lists the model's schedules as rows for the page and writes the user's switches and deletions
 * back. The pane holds no list of its own: rows() builds one from the model at each call, and the
 * changed signal tells the page to ask again. Both edits take a copy of the schedules, change it,
 * hand it back whole and then save, with the toast last.
 */
#include "SchedulesPane.h"

#include "AppModel/AppModel.h"
#include "Deck/SavedToast.h"

#include <QLocale>
#include <QVariantMap>
#include <algorithm>

namespace Lumivane {

SchedulesPane::SchedulesPane(AppModel& model, SavedToast& toast, Notifications& notifications, Clock& clock,
    QTimeZone zone, QObject* parent)
    : PaneModel(parent)
    , m_model(model)
    , m_toast(toast)
    , m_form(model, toast, clock)
    , m_location(model, toast, notifications, clock, std::move(zone))
{
    // The settings hold the location that sunrise and sunset schedules need.
    for (const auto signal :
        { &AppModel::schedulesChanged, &AppModel::presetsChanged, &AppModel::settingsChanged })
        connect(&m_model, signal, this, &SchedulesPane::changed);
}

void SchedulesPane::appear()
{
    m_location.fill();
}

QVariantList SchedulesPane::rows() const
{
    QVariantList rows;
    // Read once, so all rows are judged by the same answer.
    const bool hasLocation = m_model.settings().solarLocation.has_value();
    for (const Schedule& schedule : m_model.schedules()) {
        const auto preset = std::find_if(m_model.presets().begin(), m_model.presets().end(),
            [&](const Preset& p) { return p.id == schedule.presetID; });
        rows.append(QVariantMap {
            { QStringLiteral("id"), schedule.id.toString(QUuid::WithoutBraces) },
            { QStringLiteral("enabled"), schedule.enabled },
            { QStringLiteral("name"),
                preset != m_model.presets().end() ? preset->name : QStringLiteral("Deleted preset") },
            { QStringLiteral("trigger"), triggerLabel(schedule.trigger, QLocale()) },
            { QStringLiteral("problem"), runProblem(schedule.trigger, hasLocation) },
            { QStringLiteral("ruleBefore"), !rows.isEmpty() },
        });
    }
    return rows;
}

QString SchedulesPane::triggerLabel(const Schedule::Trigger& trigger, const QLocale& locale)
{
    return trigger.label(locale);
}

QString SchedulesPane::runProblem(const Schedule::Trigger& trigger, bool hasLocation)
{
    if (trigger.kind() == Schedule::Trigger::Kind::time || hasLocation)
        return {};
    return QStringLiteral(
        "Can't run until a latitude and longitude are typed under Sunrise And Sunset, below.");
}

QString SchedulesPane::listNote() const
{
    // Tested before the schedules, since without a preset the advice to add a schedule could not
    // be followed.
    if (m_model.presets().empty())
        return QStringLiteral("Make a preset first. A schedule applies one.");
    if (m_model.schedules().empty())
        return QStringLiteral("None yet. Add one below.");
    return {};
}

void SchedulesPane::setEnabled(const QString& id, bool on)
{
    std::vector<Schedule> schedules = m_model.schedules();
    // rows() writes ids without braces, a form fromString() reads; text that is no id gives a null
    // QUuid.
    const QUuid uuid = QUuid::fromString(id);
    const auto found
        = std::find_if(schedules.begin(), schedules.end(), [&](const Schedule& s) { return s.id == uuid; });
    // An id that matches no schedule changes and saves nothing.
    if (found == schedules.end())
        return;
    found->enabled = on;
    // The list is moved away here, so found must not be used after this line.
    m_model.setSchedules(std::move(schedules));
    if (m_model.saveSchedules())
        m_toast.show();
}

void SchedulesPane::remove(const QString& id)
{
    std::vector<Schedule> schedules = m_model.schedules();
    const QUuid uuid = QUuid::fromString(id);
    std::erase_if(schedules, [&](const Schedule& s) { return s.id == uuid; });
    m_model.setSchedules(std::move(schedules));
    if (m_model.saveSchedules())
        m_toast.show();
}

} // namespace Lumivane
