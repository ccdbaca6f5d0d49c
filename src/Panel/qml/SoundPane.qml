import QtQuick
import Deck

// The Settings window's sound pane: every output and every input, each with its slider, and the speakers
// of monitors that no output stands for.
Column {
    id: root

    property bool dark: Deck.dark
    // The sound view model (SoundViewModel).
    required property QtObject sound

    width: parent ? parent.width : 560
    spacing: 16

    Card {
        dark: root.dark
        title: "Output"
        caption: "Click a device to play through it. Each keeps its own volume; a monitor's is its own speakers."

        Component.onCompleted: root.sound.appeared()

        Note {
            visible: root.sound.outputNote !== ""
            dark: root.dark
            tone: "quiet"
            text: root.sound.outputNote
        }

        // By count, so that a row under a dragged slider stays while its values change.
        Repeater {
            model: root.sound.paneOutputs.length
            Column {
                required property int index
                width: parent.width
                spacing: 10

                CardRule {
                    visible: index > 0
                    dark: root.dark
                }

                AudioDeviceRow {
                    dark: root.dark
                    sound: root.sound
                    entry: root.sound.paneOutputs[index]
                }
            }
        }

        Repeater {
            model: root.sound.speakers.length
            Column {
                required property int index
                readonly property var entry: root.sound.speakers[index]
                width: parent.width
                spacing: 10

                CardRule {
                    dark: root.dark
                }

                MonitorSpeakersRow {
                    dark: root.dark
                    sound: root.sound
                    key: entry.key
                    row: entry.row
                }
            }
        }
    }

    Card {
        dark: root.dark
        title: "Input"
        caption: "Click a microphone to record from it. Its level is how loud it hears you."

        Note {
            visible: root.sound.inputNote !== ""
            dark: root.dark
            tone: "quiet"
            text: root.sound.inputNote
        }

        // By count, so that a row under a dragged slider stays while its values change.
        Repeater {
            model: root.sound.paneInputs.length
            Column {
                required property int index
                width: parent.width
                spacing: 10

                CardRule {
                    visible: index > 0
                    dark: root.dark
                }

                AudioDeviceRow {
                    dark: root.dark
                    sound: root.sound
                    entry: root.sound.paneInputs[index]
                }
            }
        }
    }
}
