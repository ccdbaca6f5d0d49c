import QtQuick
import Deck

// The card that puts a schedule together over its C++ form (NewScheduleForm).
Card {
    id: root

    required property QtObject form
    // The row labels line up with the text in a menu's face, and with the letters of the day boxes.
    readonly property real menuBaseline: (Math.max(28, faceText.height + 10) - faceText.height) / 2 + faceText.ascent
    readonly property real dayBaseline: (28 - dayText.height) / 2 + dayText.ascent

    objectName: "newSchedule"
    title: "New Schedule"
    caption: "Pick a preset and when to apply it."

    FontMetrics {
        id: faceText
        font: Deck.body
    }

    FontMetrics {
        id: dayText
        font: Deck.kicker
    }

    Note {
        visible: !root.form.hasPresets
        width: parent.width
        dark: root.dark
        text: "Make a preset first. A schedule applies one."
    }

    Column {
        visible: root.form.hasPresets
        width: parent.width
        spacing: 12

        FieldRow {
            dark: root.dark
            label: "Apply"

            VanesMenu {
                width: 290
                dark: root.dark
                menu: root.form.presetMenu
                baselineOffset: onlyChoice ? faceText.ascent : root.menuBaseline
                onlyChoiceNote: "The only preset so far."
                onlyChoiceLink: "Make another preset"
                onLinkActivated: root.form.openPresets()
            }
        }

        FieldRow {
            dark: root.dark
            label: "When"

            VanesMenu {
                width: 290
                dark: root.dark
                menu: root.form.kindMenu
                baselineOffset: root.menuBaseline
            }
        }

        FieldRow {
            visible: root.form.atTime
            dark: root.dark
            label: "At"

            VanesTimeField {
                width: 290
                dark: root.dark
                field: root.form.time
                baselineOffset: root.menuBaseline
            }
        }

        FieldRow {
            visible: !root.form.atTime
            dark: root.dark
            label: "Offset"

            Column {
                width: 290
                spacing: 5
                baselineOffset: minutesRow.y + minutes.y + minutes.baselineOffset

                Item {
                    id: minutesRow
                    width: 290
                    height: Math.max(minutes.height, beforeAfter.height)

                    VanesField {
                        id: minutes
                        anchors.verticalCenter: parent.verticalCenter
                        width: 64
                        dark: root.dark
                        mono: true
                        placeholderText: "0"
                        Accessible.name: root.form.offsetFieldName
                        text: root.form.offsetText
                        onTextEdited: root.form.offsetText = text
                        onAccepted: root.form.commitOffset()
                        onActiveFocusChanged: if (!activeFocus) root.form.commitOffset()
                    }

                    Text {
                        anchors.left: minutes.right
                        anchors.leftMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: "min"
                        textFormat: Text.PlainText
                        font: Deck.body
                        color: root.colors.muted
                    }

                    VanesSegmented {
                        id: beforeAfter
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 150
                        dark: root.dark
                        name: "Before or after"
                        options: [{ title: "Before", value: false }, { title: "After", value: true }]
                        selection: root.form.offsetAfter
                        onActivated: value => {
                            root.form.offsetAfter = value
                            beforeAfter.selection = Qt.binding(() => root.form.offsetAfter)
                        }
                    }
                }

                // What is wrong with the minutes, as they are typed.
                Note {
                    objectName: "offsetProblem"
                    visible: root.form.offsetProblem !== ""
                    width: parent.width
                    dark: root.dark
                    tone: "warn"
                    text: root.form.offsetProblem
                }

                Text {
                    width: parent.width
                    visible: text !== ""
                    text: root.form.offsetLine
                    textFormat: Text.PlainText
                    font: Deck.caption
                    color: root.colors.muted
                    wrapMode: Text.Wrap
                }
            }
        }

        Note {
            visible: !root.form.atTime && root.form.showsLocationWarning
            width: parent.width
            dark: root.dark
            tone: "warn"
            text: "Type a latitude and longitude below first, or it won't run."
        }

        FieldRow {
            dark: root.dark
            label: "Days"

            WeekdayPicker {
                width: 290
                dark: root.dark
                picker: root.form.weekdays
                baselineOffset: root.dayBaseline
            }
        }

        Item {
            width: parent.width
            height: add.height

            VanesButton {
                id: add
                anchors.right: parent.right
                dark: root.dark
                kind: "primary"
                text: "Add Schedule"
                enabled: root.form.canAdd
                onClicked: root.form.add()
            }
        }
    }
}
