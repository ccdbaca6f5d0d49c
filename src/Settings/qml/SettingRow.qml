import QtQuick
import Deck

// A setting that needs a sentence: the title and its note on the left, one control on the right.
Item {
    id: root

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    property string title: ""
    property string note: ""
    // The control, at the size it asks for.
    default property alias control: controlSlot.data

    width: parent ? parent.width : implicitWidth
    implicitWidth: texts.implicitWidth + 14 + controlSlot.width
    implicitHeight: Math.max(texts.implicitHeight, controlSlot.height)

    Column {
        id: texts
        anchors.verticalCenter: parent.verticalCenter
        width: root.width - 14 - controlSlot.width
        spacing: 3

        Text {
            width: parent.width
            text: root.title
            textFormat: Text.PlainText
            font: Deck.bodyMedium
            color: root.colors.ink
            wrapMode: Text.Wrap
        }

        Text {
            width: parent.width
            text: root.note
            textFormat: Text.PlainText
            font: Deck.caption
            color: root.colors.muted
            wrapMode: Text.Wrap
        }
    }

    Item {
        id: controlSlot
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
