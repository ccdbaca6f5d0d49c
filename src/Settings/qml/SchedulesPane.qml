import QtQuick
import QtQuick.Controls.Basic
import Deck

// The Schedules pane over its C++ model (SchedulesPane): the schedules, the form that adds one and the
// location sunrise and sunset are worked out from.
Column {
    id: root

    required property QtObject pane
    readonly property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    readonly property QtObject location: pane.location

    spacing: 16

    Card {
        objectName: "schedules"
        title: "Schedules"
        caption: "Applies a preset once, at a time or around sunrise or sunset. Changes you make after it stay."
        dark: root.dark

        Note {
            visible: root.pane.listNote !== ""
            width: parent.width
            dark: root.dark
            text: root.pane.listNote
        }

        Repeater {
            model: root.pane.rows

            Column {
                id: row
                required property var modelData
                width: parent ? parent.width : 0
                spacing: 10

                CardRule {
                    visible: row.modelData.ruleBefore
                    dark: root.dark
                }

                Item {
                    width: parent.width
                    height: Math.max(enabledBox.implicitHeight, trash.height, trigger.implicitHeight)

                    VanesCheckbox {
                        id: enabledBox
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        dark: root.dark
                        text: ""
                        Accessible.name: row.modelData.name
                        checked: row.modelData.enabled
                        nextCheckState: function() { return checkState }
                        onClicked: root.pane.setEnabled(row.modelData.id, !row.modelData.enabled)
                    }

                    Text {
                        anchors.left: enabledBox.right
                        anchors.leftMargin: 10
                        anchors.right: trigger.left
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.modelData.name
                        textFormat: Text.PlainText
                        font: Deck.bodyMedium
                        color: root.colors.ink
                        elide: Text.ElideRight
                    }

                    Readout {
                        id: trigger
                        anchors.right: trash.left
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        value: row.modelData.trigger
                    }

                    IconButton {
                        id: trash
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        dark: root.dark
                        danger: true
                        symbol: "trash"
                        Accessible.name: "Delete this schedule"
                        ToolTip.visible: hovered
                        ToolTip.text: "Delete this schedule"
                        ToolTip.delay: 500
                        onClicked: root.pane.remove(row.modelData.id)
                    }
                }

                // Why this one cannot run, under its row.
                Note {
                    objectName: "runProblem"
                    visible: row.modelData.problem !== ""
                    width: parent.width
                    dark: root.dark
                    tone: "warn"
                    text: row.modelData.problem
                }
            }
        }
    }

    NewScheduleCard {
        dark: root.dark
        form: root.pane.form
    }

    Card {
        objectName: "location"
        title: "Sunrise And Sunset"
        caption: root.location.caption
        dark: root.dark

        Row {
            spacing: 12

            LabeledField {
                dark: root.dark
                label: "Latitude"
                placeholder: "35.79"
                text: root.location.latitude
                onEdited: text => root.location.latitude = text
                onReturnPressed: root.location.commit()
            }

            LabeledField {
                dark: root.dark
                label: "Longitude"
                placeholder: "-78.78"
                text: root.location.longitude
                onEdited: text => root.location.longitude = text
                onReturnPressed: root.location.commit()
            }
        }

        Note {
            visible: root.location.problem !== ""
            width: parent.width
            dark: root.dark
            tone: "warn"
            text: root.location.problem
        }

        Readout {
            visible: root.location.problem === "" && root.location.todayLine !== ""
            label: "Today"
            value: root.location.todayLine
        }

        Note {
            visible: root.location.problem === "" && root.location.todayLine === ""
            width: parent.width
            dark: root.dark
            text: "Not set. Sunrise and sunset schedules can't run unless both are filled in."
        }
    }
}
