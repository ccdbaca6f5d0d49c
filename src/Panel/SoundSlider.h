#pragma once

#include <QObject>
#include <QString>

namespace Lumivane {

// What the level slider under a sound device or a monitor's speakers shows.
struct SoundSlider
{
    Q_GADGET
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(bool hasValue MEMBER hasValue)
    Q_PROPERTY(double value MEMBER value)
    Q_PROPERTY(bool accentTint MEMBER accentTint)
    Q_PROPERTY(bool hasSymbolAction MEMBER hasSymbolAction)
    Q_PROPERTY(QString symbolActionLabel MEMBER symbolActionLabel)
    Q_PROPERTY(QString accessibilityName MEMBER accessibilityName)

public:
    QString symbol;
    QString label;
    // The level is known; when it is not the slider shows no thumb.
    bool hasValue = false;
    // 0 to 1; a device turned up past full shows full.
    double value = 0;
    // Filled in the volume colour (the device in use) rather than a dimmed grey.
    bool accentTint = true;
    // The symbol mutes and unmutes; otherwise it is a plain image.
    bool hasSymbolAction = false;
    QString symbolActionLabel;
    QString accessibilityName;

    // A level as the slider shows it: clamped to 0 to 1, not-a-number as 0.
    static double shown(double level);

    friend bool operator==(const SoundSlider&, const SoundSlider&) = default;
};

} // namespace Lumivane
