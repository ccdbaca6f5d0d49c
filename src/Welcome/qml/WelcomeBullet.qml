import QtQuick
import Deck

// A title over a wrapping line of explanation.
Column {
    id: root

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    property string title: ""
    property string body: ""

    width: parent ? parent.width : implicitWidth
    spacing: 3

    Text {
        width: root.width
        text: root.title
        textFormat: Text.PlainText
        font: Deck.bodyMedium
        color: root.colors.ink
        wrapMode: Text.Wrap
    }
    Text {
        width: root.width
        text: root.body
        textFormat: Text.PlainText
        font: Deck.caption
        color: root.colors.muted
        wrapMode: Text.Wrap
    }
}
