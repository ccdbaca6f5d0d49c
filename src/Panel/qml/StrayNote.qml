import QtQuick
import Deck

// A program still sounding on another output, under the output in use, with a button that brings its
// sound here.
Column {
    id: root

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    required property QtObject sound
    required property string strayID
    // What the note says (StrayNote).
    required property var note

    width: parent ? parent.width : 300
    leftPadding: 21
    spacing: 5

    Row {
        width: root.width - root.leftPadding
        spacing: 6

        DeckIcon {
            y: (message.height > 0 ? Math.min(message.height, message.font.pixelSize * 1.3) - 10 : 0) / 2
            width: 10
            height: 10
            name: "exclamationmark.circle"
            color: root.colors.warn
        }

        Text {
            id: message
            width: parent.width - 16
            text: root.note.text
            textFormat: Text.PlainText
            font: Deck.caption
            color: root.colors.ink
            wrapMode: Text.Wrap
        }
    }

    VanesButton {
        id: moveButton
        visible: root.note.showsMoveButton
        dark: root.dark
        kind: "secondary"
        text: "Move Here"
        enabled: root.note.moveEnabled
        onClicked: root.sound.moveHere(root.strayID)

        DeckToolTip {
            text: "Brings its sound to this output"
            visible: moveButton.hovered
        }
    }
}
