import QtQuick
import Deck

// The face of a pop-up menu: the choice's symbol and text in a well, with the up-and-down chevron
// when it opens a list. Exactly `width` wide, at least 28 high; a disabled face is muted.
Rectangle {
    id: root

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    property string symbol: ""
    property string text: ""
    property bool chevron: true
    readonly property color tone: enabled ? colors.ink : colors.muted

    implicitWidth: 170
    implicitHeight: Math.max(28, row.implicitHeight + 10)
    color: colors.well
    border.width: 1
    border.color: Qt.rgba(colors.ink.r, colors.ink.g, colors.ink.b, 0.55)

    Row {
        id: row
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        width: root.width - 10 - 9
        spacing: 8

        Item {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.symbol !== ""
            width: 15
            height: 15

            DeckIcon {
                anchors.centerIn: parent
                width: 11
                height: 11
                name: root.symbol
                color: root.tone
            }
        }

        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            // What the symbol, the chevron and the gap of at least 6 before it leave.
            width: Math.max(0, row.width - (root.symbol !== "" ? 15 + row.spacing : 0)
                                - (root.chevron ? row.spacing + 6 + chevronIcon.width : 0))
            text: root.text
            textFormat: Text.PlainText
            font: Deck.body
            color: root.tone
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }

    DeckIcon {
        id: chevronIcon
        anchors.right: parent.right
        anchors.rightMargin: 9
        anchors.verticalCenter: parent.verticalCenter
        visible: root.chevron
        width: 11
        height: 12
        name: "chevron.up.chevron.down"
        color: root.colors.muted
    }
}
