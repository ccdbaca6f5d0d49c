import QtQuick
import Deck

// A symbol by name: the design system's image where it has one, else the stand-in character.
Item {
    id: root

    property string symbol: ""
    property string glyph: ""
    property real size: 11
    property color color: "black"

    implicitWidth: icon.known ? size : text.implicitWidth
    implicitHeight: icon.known ? size : text.implicitHeight

    DeckIcon {
        id: icon
        anchors.centerIn: parent
        width: root.size
        height: root.size
        visible: known
        name: root.symbol
        color: root.color
    }

    Text {
        id: text
        anchors.centerIn: parent
        visible: !icon.known
        text: root.glyph
        font: Deck.font(root.size)
        color: root.color
    }
}
