import QtQuick
import QtQuick.Templates as T
import Deck

// A square check box before its label; the box hangs 3 below the label's first baseline. A click on
// the box or the label flips it.
T.CheckBox {
    id: control

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)

    // First baselines aligned: the box's bottom sits 3 below the label's first baseline.
    readonly property real firstBaseline: Math.max(label.baselineOffset, 16 - 3)

    implicitWidth: 16 + spacing + label.implicitWidth
    implicitHeight: Math.max(box.y + 16, label.y + label.height)
    spacing: 9
    padding: 0
    font: Deck.body
    opacity: enabled ? 1 : 0.55
    focusPolicy: Qt.StrongFocus
    baselineOffset: firstBaseline

    indicator: null

    contentItem: Item {
        Rectangle {
            id: box
            y: control.firstBaseline + 3 - 16
            width: 16
            height: 16
            color: control.checked ? control.colors.ink : control.colors.well
            border.width: 1.5
            border.color: control.checked ? control.colors.ink : Qt.rgba(control.colors.ink.r, control.colors.ink.g, control.colors.ink.b, 0.55)

            DeckIcon {
                anchors.centerIn: parent
                width: 10
                height: 10
                visible: control.checked
                name: "checkmark"
                color: control.colors.sheet
            }

            Rectangle {
                anchors.fill: parent
                anchors.margins: -3
                visible: control.visualFocus
                color: "transparent"
                border.width: 1
                border.color: control.colors.ink
            }
        }

        Text {
            id: label
            x: 16 + control.spacing
            y: control.firstBaseline - baselineOffset
            width: parent.width - x
            text: control.text
            textFormat: Text.PlainText
            font: control.font
            color: control.enabled ? control.colors.ink : control.colors.muted
            wrapMode: Text.Wrap
        }
    }
}
