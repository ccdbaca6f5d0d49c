#pragma once

#include "DisplayEngine/Capability.h"

#include <QList>
#include <QString>
#include <optional>

namespace Lumivane {

// What a display's card in the panel shows: its header, and either its level sliders and input row, or
// a note on why it cannot be set. The card draws exactly this and decides nothing itself.
struct DisplayCardLayout
{
    // What the decision reads of one display row and its settings.
    struct Display
    {
        Capability::State state = Capability::State::asleep;
        bool isBuiltIn = false;
        bool isStreamed = false;
        // The screen's name when it has one, else the display's own.
        QString name;
        // Absent when the display gave no reading.
        std::optional<double> brightness;
        std::optional<double> contrast;
        // The screen can take extra brightness.
        bool isXDR = false;
        bool canSwitchInput = false;
        // From the display's settings.
        bool extraBrightnessOn = false;
        double extraBrightness = 0.5;
        bool allowSoftwareDimming = false;
        bool showInputInMenu = false;
    };

    enum class Body
    {
        // Handled by the device it is streamed from: the header alone.
        streamed,
        // Controllable: level sliders and perhaps the input row.
        levels,
        // Takes no commands, but may be dimmed through its gamma tables: one brightness slider.
        softwareDimming,
        // Takes no commands and may not be dimmed: the note with its way out.
        stuck,
    };

    // Which setter a slider's changes go to.
    enum class Level
    {
        // Through the coalesced level queue.
        brightness,
        // Straight to the extra-brightness amount.
        extra,
        // Through the coalesced level queue.
        contrast,
    };

    enum class Tint
    {
        brightness,
        contrast,
    };

    struct Slider
    {
        Level level = Level::brightness;
        QString symbol;
        QString label;
        // Absent shows "--".
        std::optional<double> value;
        Tint tint = Tint::brightness;

        friend bool operator==(const Slider&, const Slider&) = default;
    };

    QString symbol;
    QString name;
    // Drawn beside or under the name.
    std::optional<QString> aside;
    // The name in the muted colour rather than ink.
    bool nameMuted = false;
    Body body = Body::stuck;
    QList<Slider> sliders;
    bool showsInputRow = false;

    static DisplayCardLayout of(const Display& display);

    // What the note of a display that cannot be set says: what keeps it from being set where that is
    // something to mend on this computer, else "Not answering its brightness control.".
    static QString stuckText(const Capability& capability);
    static QString dimInSoftwareTitle(); // "Dim in Software"
    static QString whyTitle(); // "Why?"

    friend bool operator==(const DisplayCardLayout&, const DisplayCardLayout&) = default;
};

} // namespace Lumivane
