import QtQuick
import Deck

// The speakers of a monitor that no sound output stands for: a heading and a volume slider.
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
        topPadding: 2
        bottomPadding: 2
        spacing: 7

        Item { width: 14; height: 1 }

        DeckIcon {
            y: 2 + (heading.implicitHeight - 11) / 2
            width: 16
            height: 11
            name: "display"
            color: root.colors.muted
        }

        Text {
            id: heading
            width: root.width - 14 - 16 - 2 * parent.spacing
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
