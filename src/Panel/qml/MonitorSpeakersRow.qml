import QtQuick
import Deck

// The speakers of a monitor that no sound output stands for: a heading and a volume slider. Its display
// mark stands where an output's radio button does, so that it reads as a row of its own, not as part of
// the output above it.
Column {
    id: root

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    required property QtObject sound
    // The display's key.
    required property string key
    // What the row shows (MonitorSpeakersRow).
    required property var row

    width: parent ? parent.width : 300
    spacing: 6

    Row {
        width: root.width
        // Apart from the output above, whose row it is not.
        topPadding: 8
        bottomPadding: 2
        spacing: 7

        DeckIcon {
            objectName: "speakersMark"
            y: 2 + (heading.implicitHeight - 10) / 2
            width: 14
            height: 10
            name: "display"
            color: root.colors.ink
        }

        Text {
            id: heading
            width: root.width - 14 - parent.spacing
            text: root.row.heading
            textFormat: Text.PlainText
            font: Deck.font(12)
            color: root.colors.ink
            wrapMode: Text.Wrap
        }
    }

    // Indented to line up with the device names.
    Item {
        width: root.width
        height: levelSlider.implicitHeight

        SoundLevelSlider {
            id: levelSlider
            x: 21
            width: root.width - 21
            dark: root.dark
            sound: root.sound
            slider: root.row.slider
            onLevelSet: level => root.sound.setSpeakersVolume(root.key, level)
            onSymbolClicked: root.sound.toggleSpeakersMute(root.key)
        }
    }
}
