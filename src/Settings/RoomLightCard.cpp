/*
 * Puts the model's room light settings and sensor status into words and numbers for the card, and
 * passes the user's changes back. Values are read from the model at each call, and two of its
 * signals feed the one changed signal, so bindings read everything again after either. The switch
 * and the forgetting go straight to the model; the two levels go through the writer.
 */
#include "RoomLightCard.h"

#include "Deck/SavedToast.h"
#include "LumivaneCore/Branding.h"
#include "LumivaneCore/PlatformWords.h"

#include <algorithm>
#include <cmath>

namespace Lumivane {

// The sensor is looked for once, here, to match the constant hasSensor property.
RoomLightCard::RoomLightCard(AppModel& model, SavedToast& toast, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_toast(toast)
    , m_writer(model, toast)
    , m_hasSensor(model.hasLightSensor())
{
    connect(&m_model, &AppModel::settingsChanged, this, &RoomLightCard::changed);
    connect(&m_model, &AppModel::roomLightStatusChanged, this, &RoomLightCard::changed);
}

QString RoomLightCard::caption()
{
    return QStringLiteral("The light sensor of ") + PlatformWords::thisComputer()
        + QStringLiteral(" sets your monitors' brightness. A brighter room gives brighter screens.");
}

QString RoomLightCard::noSensorNote()
{
    return PlatformWords::thisComputerCapitalized() + QStringLiteral(" has no light sensor.");
}

QString RoomLightCard::changesNote()
{
    return QStringLiteral("Move a monitor's brightness and ") + Branding::productName()
        + QStringLiteral(" keeps that change for it.");
}

bool RoomLightCard::on() const
{
    return m_model.settings().roomLightOn;
}

bool RoomLightCard::lidClosed() const
{
    return m_model.roomLightStatus().state == RoomLightStatus::State::lidClosed;
}

double RoomLightCard::dark() const
{
    return m_model.settings().roomLightDark;
}

double RoomLightCard::bright() const
{
    return m_model.settings().roomLightBright;
}

bool RoomLightCard::hasChanges() const
{
    return m_model.roomLightHasChanges();
}

std::optional<QString> RoomLightCard::readout(bool on, const RoomLightStatus& status)
{
    // The setting can be on while the status is another one, such as a closed lid, so both are
    // tested.
    if (!on || status.state != RoomLightStatus::State::following)
        return std::nullopt;
    return QString::number(status.lux) + QLatin1Char(' ') + status.unit.toUpper() + QStringLiteral(" · ")
        + percent(status.level);
}

QString RoomLightCard::percent(double fraction)
{
    return QString::number(std::lround(fraction * 100)) + QLatin1Char('%');
}

void RoomLightCard::setOn(bool on)
{
    // Turning off still works without a sensor, so a setting left on can be cleared.
    if (on && !m_hasSensor)
        return;
    // Read before the write; afterwards the comparison would find no change and the toast would
    // not show.
    const bool before = m_model.settings().roomLightOn;
    m_model.setRoomLight(on);
    if (before != on && !m_model.saveProblem())
        m_toast.show();
}

void RoomLightCard::setDark(double value)
{
    // The limit comes from the settings being edited: with daylight at 0.6, a value of 0.7 is
    // stored as 0.6.
    m_writer.write([value](LumivaneSettings& s) { s.roomLightDark = darkFor(value, s.roomLightBright); });
}

void RoomLightCard::setBright(double value)
{
    m_writer.write([value](LumivaneSettings& s) { s.roomLightBright = brightFor(value, s.roomLightDark); });
}

void RoomLightCard::forgetChanges()
{
    // With nothing to forget, nothing is written and no toast appears.
    if (!m_model.roomLightHasChanges())
        return;
    m_model.forgetRoomLightChanges();
    if (!m_model.saveProblem())
        m_toast.show();
}

} // namespace Lumivane
