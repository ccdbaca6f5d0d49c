#include "LevelSliderDrag.h"

#include "LevelSliderMath.h"

namespace Lumivane {

namespace {

QVariant toVariant(std::optional<double> level)
{
    return level ? QVariant(*level) : QVariant();
}

} // namespace

LevelSliderDrag::LevelSliderDrag(QObject* parent)
    : QObject(parent)
{ }

void LevelSliderDrag::setValue(std::optional<double> value)
{
    if (value == m_value)
        return;
    m_value = value;
    Q_EMIT levelChanged();
}

QVariant LevelSliderDrag::valueVariant() const
{
    return toVariant(m_value);
}

void LevelSliderDrag::setValueVariant(const QVariant& value)
{
    bool isNumber = false;
    const double level = value.toDouble(&isNumber);
    setValue(value.isValid() && !value.isNull() && isNumber ? std::optional(level) : std::nullopt);
}

void LevelSliderDrag::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (!enabled && m_live) {
        m_live.reset();
        Q_EMIT levelChanged();
    }
    Q_EMIT enabledChanged();
}

std::optional<double> LevelSliderDrag::shown() const
{
    return LevelSliderMath::shown(m_live, m_value);
}

QVariant LevelSliderDrag::shownVariant() const
{
    return toVariant(shown());
}

QString LevelSliderDrag::readout() const
{
    return LevelSliderMath::readout(shown());
}

QString LevelSliderDrag::spoken() const
{
    return LevelSliderMath::spoken(shown());
}

void LevelSliderDrag::press(double x, double trackWidth)
{
    track(x, trackWidth);
}

void LevelSliderDrag::move(double x, double trackWidth)
{
    // A move without a press first (the pointer came down while the slider was disabled) is no drag.
    if (!m_live)
        return;
    track(x, trackWidth);
}

void LevelSliderDrag::release()
{
    if (!m_live)
        return;
    m_live.reset();
    Q_EMIT levelChanged();
}

void LevelSliderDrag::step(int steps)
{
    if (!m_enabled || steps == 0)
        return;
    const double from = shown().value_or(0);
    Q_EMIT changed(LevelSliderMath::clamped(from + steps * LevelSliderMath::accessibilityStep));
}

double LevelSliderDrag::thumbOffset(double trackWidth) const
{
    return LevelSliderMath::thumbOffset(trackWidth, shown().value_or(0));
}

double LevelSliderDrag::fillWidth(double trackWidth) const
{
    return LevelSliderMath::fillWidth(trackWidth, shown().value_or(0));
}

void LevelSliderDrag::track(double x, double trackWidth)
{
    if (!m_enabled)
        return;
    const double level = LevelSliderMath::fraction(x, trackWidth);
    m_live = level;
    Q_EMIT levelChanged();
    Q_EMIT changed(level);
}

} // namespace Lumivane
