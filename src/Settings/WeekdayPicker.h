#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <array>
#include <set>

namespace Lumivane {

// A row of seven day boxes, Sunday to Saturday whatever the first day of the week; the days picked are
// stored as schedules store them, 1 = Sunday to 7 = Saturday, and none picked means every day. Main
// thread only.
class WeekdayPicker final : public QObject
{
    Q_OBJECT
    // Each entry: number, letter, name, selected.
    Q_PROPERTY(QVariantList days READ days NOTIFY selectionChanged)
    Q_PROPERTY(QString note READ note NOTIFY selectionChanged)

public:
    struct Day
    {
        int number;
        QString letter;
        QString name;
    };

    using QObject::QObject;

    static const std::array<Day, 7>& dayList();

    const std::set<int>& selection() const { return m_selection; }
    void setSelection(std::set<int> selection);

    QVariantList days() const;
    QString note() const;

    // A day's box is pressed: the day is picked, or no longer picked.
    Q_INVOKABLE void toggle(int number);

Q_SIGNALS:
    void selectionChanged();

private:
    std::set<int> m_selection;
};

} // namespace Lumivane
