#pragma once

#include "AppModel/AppModel.h"
#include "SettingsWriter.h"

#include <QObject>
#include <QString>
#include <algorithm>
#include <optional>

namespace Lumivane {

class SavedToast;

// The Displays pane's "Room Light" card: following on and off, the levels for a dark room and for
// daylight, what the sensor reads, and the user's own changes on top of the room's level. Main thread
// only; it keeps nothing of its own.
class RoomLightCard final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption CONSTANT)
    Q_PROPERTY(QString noSensorNote READ noSensorNote CONSTANT)
    Q_PROPERTY(QString changesNote READ changesNote CONSTANT)
    Q_PROPERTY(bool hasSensor READ hasSensor CONSTANT)
    Q_PROPERTY(bool on READ on NOTIFY changed)
    // The levels, the lid note and the changes line.
    Q_PROPERTY(bool showsLevels READ showsLevels NOTIFY changed)
    Q_PROPERTY(bool lidClosed READ lidClosed NOTIFY changed)
    Q_PROPERTY(double dark READ dark NOTIFY changed)
    Q_PROPERTY(double bright READ bright NOTIFY changed)
    Q_PROPERTY(QString darkReadout READ darkReadout NOTIFY changed)
    Q_PROPERTY(QString brightReadout READ brightReadout NOTIFY changed)
    // Empty while there is nothing to read out.
    Q_PROPERTY(QString readout READ readoutText NOTIFY changed)
    Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY changed)

public:
    RoomLightCard(AppModel& model, SavedToast& toast, QObject* parent = nullptr);

    static QString caption();
    static QString noSensorNote();
    static QString changesNote();

    bool hasSensor() const { return m_hasSensor; }
    bool on() const;
    bool showsLevels() const { return m_hasSensor && on(); }
    bool lidClosed() const;
    double dark() const;
    double bright() const;
    QString darkReadout() const { return percent(dark()); }
    QString brightReadout() const { return percent(bright()); }
    std::optional<QString> readout() const { return readout(on(), m_model.roomLightStatus()); }
    QString readoutText() const { return readout().value_or(QString()); }
    bool hasChanges() const;

    // "120 LUX · 45%" while following; nothing otherwise. The unit is the sensor's own.
    static std::optional<QString> readout(bool on, const RoomLightStatus& status);
    // A fraction as a whole percent, halves away from zero: 0.125 is "13%".
    static QString percent(double fraction);
    // The end points never cross: a dark level above daylight stops at daylight, and the other way.
    static double darkFor(double value, double bright) { return std::min(value, bright); }
    static double brightFor(double value, double dark) { return std::max(value, dark); }

    // Without a sensor following cannot be turned on from here.
    Q_INVOKABLE void setOn(bool on);
    Q_INVOKABLE void setDark(double value);
    Q_INVOKABLE void setBright(double value);
    Q_INVOKABLE void forgetChanges();

Q_SIGNALS:
    void changed();

private:
    AppModel& m_model;
    SavedToast& m_toast;
    const SettingsWriter m_writer;
    const bool m_hasSensor;
};

} // namespace Lumivane
