import QtQuick
import Deck

// A symbol by name, drawn from the design system's icon set.
Item {
    id: root

    property string symbol: ""
    property real size: 11
    property color color: "black"

    implicitWidth: size
    implicitHeight: size

    DeckIcon {
        anchors.centerIn: parent
        width: root.size
        height: root.size
        name: root.symbol
        color: root.color
    }
}
