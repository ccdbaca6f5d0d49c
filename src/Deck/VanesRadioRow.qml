import QtQuick
import QtQuick.Templates as T
import Deck

// One full-width row of a radio group. The caller keeps the choice: it sets `on` for the chosen row
// and changes its state on `choose`, which a click sends even when the row is already on.
T.AbstractButton {
    id: control

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    property string title: ""
    property bool on: false

    signal choose()

    width: parent ? parent.width : implicitWidth
    implicitWidth: 16 + 9 + titleText.implicitWidth
    implicitHeight: Math.max(16, titleText.implicitHeight) + topPadding + bottomPadding
    topPadding: 3
    bottomPadding: 3
    leftPadding: 0
    rightPadding: 0
    text: title
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.RadioButton
    Accessible.name: title
    Accessible.checkable: true
    Accessible.checked: on
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    onClicked: choose()

    contentItem: Item {
        Rectangle {
            id: mark
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            radius: 8
            color: control.colors.well
            border.width: 1.5
            border.color: control.on ? control.colors.ink : Qt.rgba(control.colors.ink.r, control.colors.ink.g, control.colors.ink.b, 0.55)

            Rectangle {
                anchors.centerIn: parent
                width: 8
                height: 8
                radius: 4
                visible: control.on
                color: control.colors.ink
            }

            Rectangle {
                anchors.fill: parent
                anchors.margins: -3
                radius: 11
                visible: control.visualFocus
                color: "transparent"
                border.width: 1
                border.color: control.colors.ink
            }
        }

        Text {
            id: titleText
            anchors.verticalCenter: parent.verticalCenter
            x: 16 + 9
            text: control.title
            textFormat: Text.PlainText
            font: Deck.body
            color: control.colors.ink
        }
    }

    background: Item {}
}
