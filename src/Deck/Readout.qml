import QtQuick
import Deck

// A value on the screen plate, with an optional small label before it; the value can be selected
// and copied.
ScreenPlate {
    id: root

    property string label: ""
    property string value: ""

    padding: 6
    baselineOffset: (padding - 2) + valueText.y + valueText.baselineOffset

    Row {
        spacing: 9

        Text {
            id: labelText
            anchors.verticalCenter: parent.verticalCenter
            visible: root.label !== ""
            text: root.label
            textFormat: Text.PlainText
            font: Deck.capitals(Deck.monoSmall, 1.2)
            color: Deck.liveDim
        }

        TextEdit {
            id: valueText
            anchors.verticalCenter: parent.verticalCenter
            text: root.value
            font: Deck.mono
            color: Deck.live
            readOnly: true
            selectByMouse: true
            selectionColor: Deck.liveDim
            selectedTextColor: Deck.screen
            activeFocusOnTab: false
            Accessible.role: Accessible.StaticText
            Accessible.name: root.label === "" ? root.value : root.label + " " + root.value
        }
    }
}
