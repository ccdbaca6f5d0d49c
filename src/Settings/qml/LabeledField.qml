import QtQuick
import Deck

// A caption over a monospaced field; every change of the text is handed on at once.
Column {
    id: root

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    property string label: ""
    property string placeholder: ""
    property string text: ""

    signal edited(string text)
    signal returnPressed()

    spacing: 4

    Text {
        text: root.label
        textFormat: Text.PlainText
        font: Deck.capitals(Deck.kicker, 1.4)
        color: root.colors.muted
    }

    VanesField {
        width: 120
        dark: root.dark
        mono: true
        placeholderText: root.placeholder
        Accessible.name: root.label
        text: root.text
        onTextEdited: root.edited(text)
        onAccepted: root.returnPressed()
    }
}
