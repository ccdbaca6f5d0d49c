/*
 * Builds the whole row for one sound device from the values passed in, keeping no state between
 * calls. It first settles where mute and volume come from, the monitor or the device, then gathers
 * the programs stuck on an idle output, and last fills in the line and its slider from those
 * results.
 */
#include "AudioDeviceRow.h"

#include <QStringList>

namespace Lumivane {

AudioDeviceRow AudioDeviceRow::make(const AudioDevice& device, const std::optional<Monitor>& monitor,
    const QList<StrayPlayback>& strays, bool allowSlider, const QLocale& locale)
{
    const bool muted = monitor ? monitor->muted : device.muted;
    // A monitor replaces the device's reading entirely: if its volume is absent, the device's own
    // is not used instead.
    const std::optional<double> volume = monitor ? monitor->volume : device.volume;
    // A monitor counts as having a volume even before one is read, so its slider can show with
    // hasValue false.
    const bool hasVolume = monitor.has_value() || device.volume.has_value();

    // Only an output not in use tells what is stuck on it; the one in use has its notes instead.
    QStringList apps;
    if (device.isOutput && !device.isActive) {
        for (const StrayPlayback& stray : strays) {
            if (stray.device == device.id)
                apps.append(stray.player.app);
        }
    }

    AudioDeviceRow row;
    row.name = device.name;
    // The first reason that applies wins: a device that is not connected says so even if programs
    // are still assigned to it, and stuck programs hide the note about a missing volume.
    if (!device.isAlive)
        row.aside = QStringLiteral("not connected");
    else if (!apps.isEmpty())
        row.aside = locale.createSeparatedList(apps) + QStringLiteral(" playing here");
    else if (!hasVolume)
        row.aside = QStringLiteral("handled by the device");

    row.active = device.isActive;
    row.activeMark = device.isActive ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle");
    row.symbol = device.symbol();
    row.tooltip = device.isActive ? QStringLiteral("In use") : QStringLiteral("Use ") + device.name;
    row.makesActiveOnClick = !device.isActive;
    // A device without a volume gets no slider, whatever allowSlider says.
    row.showsSlider = hasVolume && allowSlider;
    row.showsStrayNotes = device.isActive && device.isOutput;

    SoundSlider& slider = row.slider;
    if (muted) {
        slider.symbol = device.isOutput ? QStringLiteral("speaker.slash") : QStringLiteral("mic.slash");
        slider.label = QStringLiteral("Muted");
    } else {
        slider.symbol = device.isOutput ? QStringLiteral("speaker.wave.2") : QStringLiteral("mic");
        slider.label = device.isOutput ? QStringLiteral("Volume") : QStringLiteral("Level");
    }
    // Muted is a known zero, not an unknown level.
    slider.hasValue = muted || volume.has_value();
    // While muted the real volume is hidden behind 0. An unknown volume also passes 0 here, and
    // hasValue tells the two apart.
    slider.value = muted ? 0.0 : SoundSlider::shown(volume.value_or(0.0));
    slider.accentTint = device.isActive;
    // A monitor's speakers offer mute whatever canMute says of the device.
    slider.hasSymbolAction = monitor.has_value() || device.canMute;
    slider.symbolActionLabel = (muted ? QStringLiteral("Unmute ") : QStringLiteral("Mute ")) + device.name;
    slider.accessibilityName
        = device.name + (device.isOutput ? QStringLiteral(" volume") : QStringLiteral(" level"));
    return row;
}

} // namespace Lumivane
