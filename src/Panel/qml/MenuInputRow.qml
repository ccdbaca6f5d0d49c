import QtQuick
import Deck

// A display card's "Source" row: the input menu once the inputs are known, else a note that they are
// being asked for.
Item {
    id: root

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    property bool loaded: false
    property string title: ""
    property var choices: []
    property int selection: 0xFFFF

    signal picked(int value)

    implicitWidth: 14 + 7 + 64 + 7 + 200
    implicitHeight: Math.max(menu.implicitHeight, asking.implicitHeight)

    PanelSymbol {
        width: 14
        anchors.verticalCenter: parent.verticalCenter
        symbol: "rectangle.connected.to.line.below"
        size: 11
        color: root.colors.muted
    }

    Text {
        x: 14 + 7
        width: 64
        anchors.verticalCenter: parent.verticalCenter
        text: "Source"
        textFormat: Text.PlainText
        font: Deck.caption
        color: root.colors.ink
    }

    InputSourceMenu {
        id: menu
        x: 14 + 7 + 64 + 7
        width: 200
        anchors.verticalCenter: parent.verticalCenter
        visible: root.loaded
        dark: root.dark
        title: root.title
        choices: root.choices
        selection: root.selection
        onPicked: value => root.picked(value)
    }

    Text {
        id: asking
        x: menu.x
        anchors.verticalCenter: parent.verticalCenter
        visible: !root.loaded
        text: "Asking the monitor…"
        textFormat: Text.PlainText
        font: Deck.caption
        color: root.colors.muted
    }
}
