import QtQuick
import QtQuick.Templates as T
import Deck

// A small square button around a symbol (or a short text when there is no symbol).
T.Button {
    id: control

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    property bool danger: false
    property string symbol: ""
    readonly property color tone: danger ? colors.warn : colors.ink

    implicitWidth: 28
    implicitHeight: 26
    width: 28
    height: 26
    padding: 0
    font: Deck.font(11.5)
    opacity: pressed ? 0.7 : 1
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.name: text !== "" ? text : symbol

    contentItem: Item {
        DeckIcon {
            anchors.centerIn: parent
            width: 12
            height: 12
            visible: control.symbol !== ""
            name: control.symbol
            color: control.tone
        }

        Text {
            anchors.centerIn: parent
            visible: control.symbol === ""
            text: control.text
            textFormat: Text.PlainText
            font: control.font
            color: control.tone
        }
    }

    background: Rectangle {
        color: "transparent"
        border.width: 1
        border.color: control.tone

        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            visible: control.visualFocus
            color: "transparent"
            border.width: 1
            border.color: control.colors.ink
        }
    }
}
