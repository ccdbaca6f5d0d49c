import QtQuick
import Deck

// The near-black plate that read-outs and stamps sit on.
Rectangle {
    id: root

    property real padding: 6
    default property alias content: holder.data

    color: Deck.screen
    implicitWidth: holder.childrenRect.width + 2 * (padding + 2)
    implicitHeight: holder.childrenRect.height + 2 * (padding - 2)

    Item {
        id: holder
        x: root.padding + 2
        y: root.padding - 2
        width: childrenRect.width
        height: childrenRect.height
    }

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.11)
    }
}
