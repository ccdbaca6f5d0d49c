import QtQuick
import Deck

// A titled panel that groups a pane's controls: title, optional caption and read-out, then the body.
Rectangle {
    id: root

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    property string title: ""
    property string caption: ""
    property string readout: ""
    default property alias content: body.data

    width: parent ? parent.width : implicitWidth
    implicitWidth: 32 + Math.max(titles.implicitWidth + (readoutPlate.visible ? 12 + readoutPlate.implicitWidth : 0),
                                 body.implicitWidth)
    implicitHeight: body.y + body.height + (body.children.length > 0 ? 14 : 0)
    color: colors.sheet

    Item {
        id: header
        x: 16
        y: 13
        width: root.width - 32
        height: Math.max(titles.height, readoutPlate.visible ? readoutPlate.height : 0)

        Column {
            id: titles
            width: header.width - (readoutPlate.visible ? readoutPlate.width + 12 : 0)
            spacing: 4

            Text {
                width: parent.width
                text: root.title
                textFormat: Text.PlainText
                font: Deck.capitals(Deck.kicker, 1.5)
                color: root.colors.ink
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
                Accessible.name: root.title
            }

            Text {
                width: parent.width
                visible: root.caption !== ""
                text: root.caption
                textFormat: Text.PlainText
                font: Deck.caption
                color: root.colors.muted
                wrapMode: Text.Wrap
            }
        }

        Readout {
            id: readoutPlate
            anchors.right: parent.right
            visible: root.readout !== ""
            value: root.readout
        }
    }

    Column {
        id: body
        x: 16
        y: header.y + header.height + 11
        width: root.width - 32
        spacing: 10
    }

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 1.5
        border.color: root.colors.cardBorder
    }
}
