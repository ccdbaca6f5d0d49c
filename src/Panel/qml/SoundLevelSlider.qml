import QtQuick
import Deck

// The level slider under a sound device or a monitor's speakers: the panel's slider, set up from what
// the sound view model says it shows.
VaneSlider {
    id: root

    // The view model, for the slider's state and symbols.
    required property QtObject sound
    // What the slider shows (SoundSlider).
    required property var slider

    symbol: slider.symbol
    label: slider.label
    value: slider.hasValue ? slider.value : undefined
    tint: slider.accentTint ? Deck.six.volume : Qt.rgba(colors.muted.r, colors.muted.g, colors.muted.b, 0.55)
    accessibilityName: slider.accessibilityName
    symbolAction: slider.hasSymbolAction
    symbolActionLabel: slider.symbolActionLabel
    drag: sound.newSliderDrag()
}
