import QtQuick
import QtQuick.Templates as T
import Deck

// A time of day over its C++ field (VanesTimeField): hour and minute menus, and AM/PM boxes on a
// 12-hour clock.
Row {
    id: root

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    required property QtObject field
    readonly property real menuWidth: field.twelveHour ? (width - 80 - 18) / 2 : (width - 6) / 2

    spacing: 6

    VanesMenu {
        anchors.verticalCenter: parent.verticalCenter
        width: root.menuWidth
        dark: root.dark
        menu: root.field.hourMenu
    }

    VanesMenu {
        anchors.verticalCenter: parent.verticalCenter
        width: root.menuWidth
        dark: root.dark
        menu: root.field.minuteMenu
    }

    Repeater {
        model: root.field.twelveHour ? [{ title: "AM", pm: false }, { title: "PM", pm: true }] : []

        T.Button {
            required property var modelData
            readonly property bool selected: root.field.pm === modelData.pm

            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 28
            text: modelData.title
            Accessible.role: Accessible.Button
            Accessible.checked: selected
            Accessible.checkable: true
            onClicked: root.field.setPm(modelData.pm)

            contentItem: Text {
                text: parent.text
                textFormat: Text.PlainText
                font: Deck.kicker
                color: parent.selected ? root.colors.sheet : root.colors.ink
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                color: parent.selected ? root.colors.ink : "transparent"
                border.width: 1
                border.color: root.colors.ink
            }
        }
    }
}
