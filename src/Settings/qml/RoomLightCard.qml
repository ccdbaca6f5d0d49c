import QtQuick
import Deck

// The "Room Light" card over its C++ model (RoomLightCard): following on and off, the two end points
// and what the sensor reads.
Card {
    id: root

    required property QtObject room

    title: "Room Light"
    caption: room.caption
    readout: room.readout

    // One end point: its slider and its percent.
    component Level: FieldRow {
        id: level
        property string name: ""
        property real level: 0
        property string percent: ""
        signal moved(real value)

        label: name

        Row {
            spacing: 12
            // The label lines up with the percent's text.
            baselineOffset: percentFrame.y + percentReadout.y + percentReadout.baselineOffset

            VanesRangeSlider {
                id: slider
                anchors.verticalCenter: parent.verticalCenter
                width: 180
                dark: level.dark
                name: "Brightness in " + level.name.toLowerCase()
                from: 0
                to: 1
                step: 0.05
                value: level.level
                onMoved: value => {
                    level.moved(value)
                    slider.value = Qt.binding(() => level.level)
                }
            }

            Item {
                id: percentFrame
                anchors.verticalCenter: parent.verticalCenter
                width: 64
                height: percentReadout.height

                Readout {
                    id: percentReadout
                    anchors.right: parent.right
                    value: level.percent
                }
            }
        }
    }

    VanesCheckbox {
        width: parent.width
        dark: root.dark
        enabled: root.room.hasSensor
        text: "Set monitor brightness from the room's light"
        checked: root.room.on
        nextCheckState: function() { return checkState }
        onClicked: root.room.setOn(!root.room.on)
    }

    Note {
        visible: !root.room.hasSensor
        dark: root.dark
        text: root.room.noSensorNote
    }

    Note {
        visible: root.room.showsLevels && root.room.lidClosed
        dark: root.dark
        tone: "warn"
        text: "Paused while the lid is closed, because the sensor is behind it."
    }

    Level {
        visible: root.room.showsLevels
        dark: root.dark
        name: "Dark"
        level: root.room.dark
        percent: root.room.darkReadout
        onMoved: value => root.room.setDark(value)
    }

    Level {
        visible: root.room.showsLevels
        dark: root.dark
        name: "Daylight"
        level: root.room.bright
        percent: root.room.brightReadout
        onMoved: value => root.room.setBright(value)
    }

    Item {
        visible: root.room.showsLevels
        width: parent.width
        height: Math.max(changesText.implicitHeight, forgetButton.visible ? forgetButton.implicitHeight : 0)

        Text {
            id: changesText
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - (forgetButton.visible ? forgetButton.width + 10 : 0)
            text: root.room.changesNote
            textFormat: Text.PlainText
            font: Deck.caption
            color: root.colors.muted
            wrapMode: Text.Wrap
        }

        VanesButton {
            id: forgetButton
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: root.room.hasChanges
            dark: root.dark
            kind: "secondary"
            text: "Forget My Changes"
            onClicked: root.room.forgetChanges()
        }
    }
}
