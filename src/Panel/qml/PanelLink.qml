import QtQuick
import Deck

// A link-style button: underlined text and a small trailing symbol; its whole rectangle takes clicks.
Item {
    id: root

    property string text: ""
    // The trailing symbol's name.
    property string symbol: ""
    property font font: Deck.caption
    property color color: "black"
    property string help: ""

    signal clicked()

    implicitWidth: line.implicitWidth
    implicitHeight: line.implicitHeight
    activeFocusOnTab: true
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Keys.onSpacePressed: clicked()
    Accessible.role: Accessible.Link
    Accessible.name: text
    Accessible.description: help
    Accessible.onPressAction: root.clicked()

    Row {
        id: line
        spacing: 3

        Text {
            id: label
            text: root.text
            textFormat: Text.PlainText
            font: root.font
            color: root.color

            Rectangle {
                x: 0
                y: label.baselineOffset + 1.5
                width: label.implicitWidth
                height: 1
                color: root.color
            }
        }

        DeckIcon {
            anchors.verticalCenter: label.verticalCenter
            visible: root.symbol !== ""
            width: 8
            height: 8
            name: root.symbol
            color: root.color
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }

    FocusRing {
        border.color: root.color
    }
}
