/*
 * Keeps the set of picked day numbers and builds from it what the row of boxes shows. A press
 * makes a changed copy of the set and hands it to setSelection(), which stores it and signals only
 * when it differs; the signal tells the view to read the boxes and the note again.
 */
#include "WeekdayPicker.h"

#include <QVariantMap>

namespace Lumivane {

const std::array<WeekdayPicker::Day, 7>& WeekdayPicker::dayList()
{
    static const std::array<Day, 7> days { {
        { 1, QStringLiteral("S"), QStringLiteral("Sunday") },
        { 2, QStringLiteral("M"), QStringLiteral("Monday") },
        { 3, QStringLiteral("T"), QStringLiteral("Tuesday") },
        { 4, QStringLiteral("W"), QStringLiteral("Wednesday") },
        { 5, QStringLiteral("T"), QStringLiteral("Thursday") },
        { 6, QStringLiteral("F"), QStringLiteral("Friday") },
        { 7, QStringLiteral("S"), QStringLiteral("Saturday") },
    } };
    return days;
}

void WeekdayPicker::setSelection(std::set<int> selection)
{
    if (selection == m_selection)
        return;
    m_selection = std::move(selection);
    Q_EMIT selectionChanged();
}

QVariantList WeekdayPicker::days() const
{
    QVariantList list;
    for (const Day& day : dayList())
        list.append(QVariantMap { { QStringLiteral("number"), day.number },
            { QStringLiteral("letter"), day.letter }, { QStringLiteral("name"), day.name },
            { QStringLiteral("selected"), m_selection.contains(day.number) } });
    return list;
}

QString WeekdayPicker::note() const
{
    return m_selection.empty() ? QStringLiteral("Every day") : QStringLiteral("Only on the days picked");
}

void WeekdayPicker::toggle(int number)
{
    std::set<int> next = m_selection;
    // erase() returns how many it removed, so 0 means the day was not picked: 2 pressed on {2, 3}
    // leaves {3}, and pressed again brings back {2, 3}.
    if (!next.erase(number))
        next.insert(number);
    setSelection(std::move(next));
}

} // namespace Lumivane
