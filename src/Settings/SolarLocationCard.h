#pragma once

#include "LumivaneCore/SolarTimes.h"

#include <QObject>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace Lumivane {

class AppModel;
class Clock;
class Notifications;
class SavedToast;

// The latitude and longitude sunrise and sunset are worked out from. Every change of either field is
// checked and, when both are valid, stored; a changed or cleared location re-arms the schedule runner.
// Main thread only.
class SolarLocationCard final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption CONSTANT)
    Q_PROPERTY(QString latitude READ latitude WRITE setLatitude NOTIFY fieldsChanged)
    Q_PROPERTY(QString longitude READ longitude WRITE setLongitude NOTIFY fieldsChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    Q_PROPERTY(QString todayLine READ todayLine NOTIFY locationChanged)

public:
    static QString bothNeedNumbers();
    static QString latitudeRange();
    static QString longitudeRange();
    static QString notSet();

    // The clock gives today; days run in `zone`.
    SolarLocationCard(AppModel& model, SavedToast& toast, Notifications& notifications, Clock& clock,
        QTimeZone zone = QTimeZone::systemTimeZone(), QObject* parent = nullptr);

    static QString caption();
    QString latitude() const { return m_latitude; }
    QString longitude() const { return m_longitude; }
    // Each change is committed.
    void setLatitude(const QString& text);
    void setLongitude(const QString& text);
    QString problem() const { return m_problem.value_or(QString()); }
    // Today's sunrise and sunset for the stored location; empty with none stored.
    QString todayLine() const;

    // The fields show the stored location, without storing it again.
    void fill();
    // Checks both fields and stores or clears the location.
    Q_INVOKABLE void commit();

    // A stored degree as the field shows it: the shortest text that reads back the same, a whole
    // number with one decimal place.
    static QString fieldText(double degrees);

Q_SIGNALS:
    void fieldsChanged();
    void problemChanged();
    void locationChanged();

private:
    void setProblem(std::optional<QString> problem);
    void store(std::optional<SolarTimes> location, bool stamp);

    AppModel& m_model;
    SavedToast& m_toast;
    Notifications& m_notifications;
    Clock& m_clock;
    const QTimeZone m_zone;
    QString m_latitude;
    QString m_longitude;
    std::optional<QString> m_problem;
};

} // namespace Lumivane
