import QtQuick
import Deck

// One line telling whether the input access the keyboard's keys need is there: a filled symbol, green
// or yellow, and the state in words. Assistive technologies read it as one element.
Row {
    id: root

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    property bool granted: false

    spacing: 6
    Accessible.role: Accessible.StaticText
    Accessible.name: "Input access permission"
    Accessible.description: granted ? "Granted" : "Not granted"

    DeckIcon {
        anchors.verticalCenter: parent.verticalCenter
        width: 14
        height: 14
        name: root.granted ? "checkmark.circle.fill" : "exclamationmark.circle.fill"
        color: root.granted ? Deck.six.green : Deck.six.yellow
        Accessible.ignored: true
    }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: root.granted ? "Allowed" : "Not allowed yet"
        textFormat: Text.PlainText
        font: Deck.bodyMedium
        color: root.colors.ink
        Accessible.ignored: true
    }
}
