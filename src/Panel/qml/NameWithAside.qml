import QtQuick
import Deck

// A name with a note in parentheses beside it, or under it when the line is too narrow; the name
// then wraps rather than being cut.
Item {
    id: root

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    property string name: ""
    property font font: Deck.body
    property color color: colors.ink
    property string aside: ""
    readonly property bool oneLine: line.implicitWidth <= width

    implicitWidth: line.implicitWidth
    implicitHeight: oneLine ? line.implicitHeight : stack.implicitHeight

    Row {
        id: line
        visible: root.oneLine
        anchors.verticalCenter: parent.verticalCenter
        spacing: 5

        Text {
            text: root.name
            textFormat: Text.PlainText
            font: root.font
            color: root.color
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.aside !== ""
            text: "(" + root.aside + ")"
            textFormat: Text.PlainText
            font: Deck.caption
            color: root.colors.muted
        }
    }

    Column {
        id: stack
        visible: !root.oneLine
        width: root.width
        spacing: 1

        Text {
            width: parent.width
            text: root.name
            textFormat: Text.PlainText
            font: root.font
            color: root.color
            wrapMode: Text.Wrap
        }

        Text {
            width: parent.width
            visible: root.aside !== ""
            text: "(" + root.aside + ")"
            textFormat: Text.PlainText
            font: Deck.caption
            color: root.colors.muted
            wrapMode: Text.Wrap
        }
    }
}
