import QtQuick
import Deck

// Every control of the design system, in the light palette at the left and the dark one at the right.
Row {
    id: gallery

    component Showcase: Rectangle {
        id: showcase

        required property bool dark
        readonly property var colors: Deck.paletteFor(dark)
        property string segment: "system"
        property string radio: "every"
        property real level: 0.62

        width: 460
        height: content.height + 48
        color: colors.bezel

        Column {
            id: content
            x: 24
            y: 24
            width: showcase.width - 48
            spacing: 18

            PaneHeader {
                dark: showcase.dark
                kicker: showcase.dark ? "Dark palette" : "Light palette"
                title: "Displays and levels"
                saved: true
            }

            Card {
                dark: showcase.dark
                title: "Study monitor"
                caption: "DisplayPort, answers DDC/CI"
                readout: Math.round(showcase.level * 100) + "%"

                FieldRow {
                    dark: showcase.dark
                    label: "Brightness"
                    stretch: true
                    VanesRangeSlider {
                        dark: showcase.dark
                        name: "Brightness"
                        value: showcase.level
                        onMoved: value => showcase.level = value
                    }
                }

                FieldRow {
                    dark: showcase.dark
                    label: "Name shown in the menu"
                    VanesField {
                        dark: showcase.dark
                        width: 180
                        placeholderText: "Monitor name"
                    }
                }

                FieldRow {
                    dark: showcase.dark
                    label: "Serial"
                    VanesField {
                        dark: showcase.dark
                        width: 180
                        mono: true
                        text: "0x4C2D0F11"
                    }
                }

                CardRule { dark: showcase.dark }

                Note {
                    dark: showcase.dark
                    text: "Levels are written to the monitor over its display cable; a monitor that does not answer is dimmed in software instead."
                }

                Note {
                    dark: showcase.dark
                    tone: "warn"
                    text: "This monitor ignored the last two writes."
                }
            }

            Card {
                dark: showcase.dark
                title: "Read-outs and status"

                Row {
                    spacing: 12

                    StatusPip { dark: showcase.dark; on: true; anchors.verticalCenter: parent.verticalCenter }
                    StatusPip { dark: showcase.dark; on: false; anchors.verticalCenter: parent.verticalCenter }
                    Readout { label: "Lux"; value: "312" }
                    Readout { value: "DDC/CI 0x37" }

                    ScreenPlate {
                        anchors.verticalCenter: parent.verticalCenter
                        Row {
                            spacing: 6
                            StatusPip { on: true; onScreen: true; anchors.verticalCenter: parent.verticalCenter }
                            StatusPip { on: false; onScreen: true; anchors.verticalCenter: parent.verticalCenter }
                        }
                    }
                }

                KeyHint {
                    dark: showcase.dark
                    parts: ["Press", ["⌃", "⌥", "⌘", "D"], ", then release the keys to switch the appearance; hold", ["⇧"], "for finer steps."]
                }

                Row {
                    spacing: 8
                    MenuKeys { dark: showcase.dark; keys: ["⌘", "↑"] }
                    MenuKeys { dark: showcase.dark; keys: ["F14"] }
                }
            }

            Card {
                dark: showcase.dark
                title: "Buttons"

                EqualWidthGroup { id: footer }

                Row {
                    spacing: 10
                    VanesButton { dark: showcase.dark; kind: "primary"; text: "Apply"; equalWidth: footer }
                    VanesButton { dark: showcase.dark; text: "Check again"; equalWidth: footer }
                    VanesButton { dark: showcase.dark; kind: "danger"; text: "Forget"; equalWidth: footer }
                }

                Row {
                    spacing: 10
                    VanesButton { dark: showcase.dark; kind: "primary"; text: "Disabled"; enabled: false }
                    IconButton { dark: showcase.dark; symbol: "plus" }
                    IconButton { dark: showcase.dark; symbol: "minus" }
                    IconButton { dark: showcase.dark; symbol: "trash"; danger: true }
                }
            }

            Card {
                dark: showcase.dark
                title: "Choices"

                VanesSegmented {
                    dark: showcase.dark
                    name: "Appearance"
                    selection: showcase.segment
                    options: [{ title: "System", value: "system" }, { title: "Light", value: "light" },
                              { title: "Dark", value: "dark" }]
                    onActivated: value => showcase.segment = value
                }

                VanesSegmented {
                    dark: showcase.dark
                    width: 300
                    enabled: false
                    name: "Step"
                    selection: 2
                    options: [{ title: "Fine", value: 1 }, { title: "Normal", value: 2 }, { title: "Coarse", value: 3 }]
                }

                VanesCheckbox { dark: showcase.dark; text: "Restore levels after waking"; checked: true }
                VanesCheckbox {
                    dark: showcase.dark
                    width: parent.width
                    text: "Follow room light, with a label long enough to wrap onto a second line under itself"
                }
                VanesCheckbox { dark: showcase.dark; text: "Disabled choice"; enabled: false }

                VanesRadioRow {
                    dark: showcase.dark
                    title: "Every display"
                    on: showcase.radio === "every"
                    onChoose: showcase.radio = "every"
                }
                VanesRadioRow {
                    dark: showcase.dark
                    title: "Only the display under the pointer"
                    on: showcase.radio === "pointer"
                    onChoose: showcase.radio = "pointer"
                }
            }

            ScrollFade {
                width: parent.width
                height: 110
                color: showcase.colors.bezel
                cue: showcase.colors.muted
                fadeHeight: 44

                Repeater {
                    model: 8
                    delegate: Text {
                        required property int index
                        width: parent ? parent.width : 0
                        height: 22
                        text: "Activity line " + (index + 1)
                        textFormat: Text.PlainText
                        font: Deck.mono
                        color: showcase.colors.ink
                    }
                }
            }
        }
    }

    Showcase { dark: false }
    Showcase { dark: true }
}
