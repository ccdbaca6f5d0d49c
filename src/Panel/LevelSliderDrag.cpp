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
{
    connect(this, &LevelSliderDrag::levelChanged, this, &LevelSliderDrag::drawingChanged);
}

void LevelSliderDrag::setValue(std::optional<double> value)
{
    if (value == m_value)
        return;
    m_value = value;
    // On its way to the level asked for, the stored level keeps it; anywhere else it is news from
    // elsewhere that the next step counts from.
    if (m_asked && !(value && LevelSliderMath::onTheWay(*value, m_askedFrom, *m_asked)))
        m_asked.reset();
    // With nothing on its way, a new stored level is the display's own word.
    if (!m_pending)
        m_reported.reset();
    Q_EMIT levelChanged();
}

void LevelSliderDrag::setPending(bool pending)
{
    if (pending == m_pending)
        return;
    m_pending = pending;
    // Written, or failed: from now on the stored level says what the display has.
    if (!pending)
        m_reported.reset();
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
    return LevelSliderMath::shown(m_live, m_reported, m_pending, m_value);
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
    if (!m_enabled)
        return;
    const std::optional<double> current = shown();
    // Grabbing the thumb keeps its level: a press is no change, and the drag counts from there.
    if (current && LevelSliderMath::onThumb(x, trackWidth, *current)) {
        m_grab.emplace(x, *current);
        m_live = current;
        Q_EMIT levelChanged();
        return;
    }
    m_grab.reset();
    const double level = LevelSliderMath::fraction(x, trackWidth);
    m_live = level;
    Q_EMIT levelChanged();
    ask(level);
}

void LevelSliderDrag::move(double x, double trackWidth)
{
    // A move without a press first (the pointer came down while the slider was disabled) is no drag.
    if (!m_live || !m_enabled)
        return;
    const double level = m_grab ? LevelSliderMath::dragged(m_grab->second, m_grab->first, x, trackWidth)
                                : LevelSliderMath::fraction(x, trackWidth);
    if (level == *m_live)
        return;
    m_live = level;
    Q_EMIT levelChanged();
    ask(level);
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
    // A press before the owner has stored the last one counts on from it, as the keys' steps do.
    const double from = m_live ? *m_live : m_asked.value_or(shown().value_or(0));
    ask(LevelSliderMath::clamped(from + steps * LevelSliderMath::accessibilityStep));
}

void LevelSliderDrag::setTrackWidth(double width)
{
    if (width == m_trackWidth)
        return;
    m_trackWidth = width;
    Q_EMIT drawingChanged();
}

double LevelSliderDrag::thumbOffset() const
{
    return LevelSliderMath::thumbOffset(m_trackWidth, shown().value_or(0));
}

double LevelSliderDrag::fillWidth() const
{
    return LevelSliderMath::fillWidth(m_trackWidth, shown().value_or(0));
}

void LevelSliderDrag::ask(double level)
{
    if (!m_asked)
        m_askedFrom = m_value.value_or(0);
    m_asked = level;
    if (m_value && !LevelSliderMath::onTheWay(*m_value, m_askedFrom, level))
        m_asked.reset();
    m_reported = level;
    Q_EMIT changed(level);
}

} // namespace Lumivane
