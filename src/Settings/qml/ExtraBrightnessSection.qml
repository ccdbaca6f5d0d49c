import QtQuick
import Deck

// A display's extra brightness: the switch and, while it is on, how much, with a word on what it costs.
Column {
    id: root

    property bool dark: Deck.dark
    property string title: ""
    property string note: ""
    property bool on: false
    property real amount: 0
    property string readout: ""

    signal toggled(bool on)
    signal amountMoved(real amount)

    width: parent ? parent.width : implicitWidth
    spacing: 8

    VanesCheckbox {
        width: parent.width
        dark: root.dark
        text: root.title
        checked: root.on
        nextCheckState: function() { return checkState }
        onClicked: root.toggled(!root.on)
    }

    FieldRow {
        visible: root.on
        dark: root.dark
        label: "How much"

        Row {
            spacing: 12
            // The label lines up with the read-out's text.
            baselineOffset: amountReadout.y + amountReadout.baselineOffset

            VanesRangeSlider {
                id: amountSlider
                anchors.verticalCenter: parent.verticalCenter
                width: 180
                dark: root.dark
                name: "Extra brightness"
                from: 0
                to: 1
                step: 0.05
                value: root.amount
                onMoved: value => {
                    root.amountMoved(value)
                    amountSlider.value = Qt.binding(() => root.amount)
                }
            }

            Readout {
                id: amountReadout
                objectName: "extraReadout"
                anchors.verticalCenter: parent.verticalCenter
                value: root.readout
            }
        }
    }

    Note {
        visible: root.on
        dark: root.dark
        text: root.note
    }
}
