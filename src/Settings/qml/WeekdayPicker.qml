import QtQuick
import QtQuick.Templates as T
import Deck

// Seven day boxes, Sunday to Saturday, over the C++ picker (WeekdayPicker), and what the pick means.
Column {
    id: root

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    required property QtObject picker

    spacing: 6

    Row {
        id: boxes
        width: root.width
        spacing: 4

        Repeater {
            model: root.picker.days

            T.Button {
                required property var modelData

                width: (boxes.width - 6 * boxes.spacing) / 7
                height: 28
                text: modelData.letter
                Accessible.name: modelData.name
                Accessible.role: Accessible.Button
                Accessible.checkable: true
                Accessible.checked: modelData.selected
                onClicked: root.picker.toggle(modelData.number)

                contentItem: Text {
                    text: parent.text
                    textFormat: Text.PlainText
                    font: Deck.kicker
                    color: parent.modelData.selected ? root.colors.sheet : root.colors.ink
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    color: parent.modelData.selected ? root.colors.ink : "transparent"
                    border.width: 1
                    border.color: root.colors.ink
                }
            }
        }
    }

    Note {
        width: root.width
        dark: root.dark
        text: root.picker.note
    }
}
