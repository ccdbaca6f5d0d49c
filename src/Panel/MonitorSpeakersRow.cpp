/*
 * Turns a monitor's name, volume and mute state into the texts and slider state of its speakers
 * row.
 */
#include "MonitorSpeakersRow.h"

namespace Lumivane {

MonitorSpeakersRow MonitorSpeakersRow::make(const std::optional<QString>& screenName,
    const QString& identityName, const std::optional<double>& volume, bool muted)
{
    const QString name = screenName.value_or(identityName);
    MonitorSpeakersRow row;
    row.heading = name + QStringLiteral(" speakers");
    SoundSlider& slider = row.slider;
    slider.symbol = muted ? QStringLiteral("speaker.slash") : QStringLiteral("speaker.wave.2");
    slider.label = muted ? QStringLiteral("Muted") : QStringLiteral("Volume");
    // Muted speakers have a known value, 0, even when the volume is unknown. Unmuted ones without
    // a volume are marked as having none, and the 0.0 below is just a filler.
    slider.hasValue = muted || volume.has_value();
    slider.value = muted ? 0.0 : SoundSlider::shown(volume.value_or(0.0));
    slider.accentTint = true;
    slider.hasSymbolAction = true;
    slider.symbolActionLabel = (muted ? QStringLiteral("Unmute ") : QStringLiteral("Mute ")) + name;
    slider.accessibilityName = name + QStringLiteral(" speakers volume");
    return row;
}

} // namespace Lumivane
