import QtQuick
import Deck

// A section's head: the window's kicker, the section's title in capitals and a heavy rule.
Column {
    id: root

    property string title: ""
    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)

    width: parent ? parent.width : implicitWidth
    spacing: 8

    Text {
        text: "REPORT A PROBLEM"
        textFormat: Text.PlainText
        font: Deck.capitals(Deck.numeral, 1.2)
        color: root.colors.muted
    }
    Text {
        width: parent.width
        text: root.title.toUpperCase()
        textFormat: Text.PlainText
        font: Deck.paneTitle
        color: root.colors.ink
        elide: Text.ElideRight
        Accessible.role: Accessible.Heading
    }
    Rectangle {
        width: parent.width
        height: 3
        color: root.colors.ink
    }
}
