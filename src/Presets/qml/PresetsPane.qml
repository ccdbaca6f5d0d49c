import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Deck

// The Presets pane over its C++ model (PresetsPane): one card listing the presets in the panel's order,
// each with what it sets, the schedules that run it and its buttons, then New Preset.
Column {
    id: root

    required property QtObject pane
    readonly property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)

    spacing: 16

    // Every Apply and Edit of the pane stands as wide as the widest, "Applied" included.
    EqualWidthGroup {
        id: rowButtons
    }

    Text {
        visible: false
        text: "Applied"
        textFormat: Text.PlainText
        font: Deck.capitals(Deck.kicker, 1.2)
        Component.onCompleted: rowButtons.offer(implicitWidth)
    }

    // A button that explains itself on hover.
    component HelpIconButton: IconButton {
        property string help: ""

        ToolTip.visible: hovered && help !== ""
        ToolTip.text: help
        ToolTip.delay: 500
        Accessible.description: help
    }

    // One preset: its symbol, its name with what it sets and when it runs, then its buttons or the
    // delete question.
    component PresetRow: Item {
        id: row

        required property var preset
        readonly property bool asking: preset.asking === true

        width: parent ? parent.width : implicitWidth
        implicitHeight: Math.max(20, texts.implicitHeight, side.implicitHeight) + 4

        Item {
            y: 2
            width: 20
            height: 20

            DeckIcon {
                anchors.centerIn: parent
                width: 14
                height: 14
                name: row.preset.symbol || ""
                color: root.colors.ink
            }
        }

        Column {
            id: texts
            x: 30
            y: 2
            width: Math.max(0, row.width - x - 10 - side.width)
            spacing: 3

            Text {
                width: parent.width
                text: row.preset.name || ""
                textFormat: Text.PlainText
                font: Deck.bodyMedium
                color: root.colors.ink
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            Repeater {
                model: row.preset.lines || []

                Text {
                    required property string modelData
                    width: texts.width
                    text: modelData
                    textFormat: Text.PlainText
                    font: Deck.caption
                    color: root.colors.muted
                    wrapMode: Text.Wrap
                }
            }

            Text {
                width: parent.width
                visible: text !== ""
                text: row.preset.scheduleLine || ""
                textFormat: Text.PlainText
                font: Deck.caption
                color: root.colors.muted
                wrapMode: Text.Wrap
            }
        }

        Item {
            id: side
            anchors.right: parent.right
            y: 2
            width: row.asking ? question.width : buttons.width
            height: row.asking ? question.height : buttons.height
            implicitHeight: height

            Row {
                id: buttons
                objectName: "rowButtons"
                anchors.right: parent.right
                visible: !row.asking
                spacing: 6

                VanesButton {
                    objectName: "applyButton"
                    dark: root.dark
                    text: row.preset.applyLabel || ""
                    equalWidth: rowButtons
                    ToolTip.visible: hovered
                    ToolTip.text: "Set everything it names now"
                    ToolTip.delay: 500
                    Accessible.description: "Set everything it names now"
                    onClicked: root.pane.apply(row.preset.id)
                }

                VanesButton {
                    objectName: "editButton"
                    dark: root.dark
                    text: "Edit"
                    equalWidth: rowButtons
                    onClicked: root.pane.edit(row.preset.id)
                }

                HelpIconButton {
                    anchors.verticalCenter: parent.verticalCenter
                    dark: root.dark
                    symbol: "chevron.up"
                    enabled: row.preset.canMoveUp === true
                    opacity: enabled ? (pressed ? 0.7 : 1) : 0.35
                    help: "Move up, which moves it left in the panel"
                    Accessible.name: row.preset.moveUpName || ""
                    onClicked: root.pane.moveUp(row.preset.id)
                }

                HelpIconButton {
                    anchors.verticalCenter: parent.verticalCenter
                    dark: root.dark
                    symbol: "chevron.down"
                    enabled: row.preset.canMoveDown === true
                    opacity: enabled ? (pressed ? 0.7 : 1) : 0.35
                    help: "Move down, which moves it right in the panel"
                    Accessible.name: row.preset.moveDownName || ""
                    onClicked: root.pane.moveDown(row.preset.id)
                }

                HelpIconButton {
                    objectName: "deleteButton"
                    anchors.verticalCenter: parent.verticalCenter
                    dark: root.dark
                    danger: true
                    symbol: "trash"
                    help: "Delete this preset"
                    Accessible.name: row.preset.deleteName || ""
                    onClicked: root.pane.askToDelete(row.preset.id)
                }
            }

            Row {
                id: question
                objectName: "deleteQuestion"
                anchors.right: parent.right
                visible: row.asking
                spacing: 8

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, 190)
                    text: row.preset.question || ""
                    textFormat: Text.PlainText
                    font: Deck.caption
                    color: root.colors.ink
                    horizontalAlignment: Text.AlignRight
                    wrapMode: Text.Wrap
                }

                VanesButton {
                    anchors.verticalCenter: parent.verticalCenter
                    dark: root.dark
                    kind: "danger"
                    text: "Delete"
                    onClicked: root.pane.confirmDelete(row.preset.id)
                }

                VanesButton {
                    anchors.verticalCenter: parent.verticalCenter
                    dark: root.dark
                    text: "Keep"
                    onClicked: root.pane.keep()
                }
            }
        }
    }

    Card {
        title: root.pane.title
        caption: root.pane.caption
        dark: root.dark

        Note {
            visible: root.pane.rows.length === 0
            dark: root.dark
            text: root.pane.emptyNote
        }

        Column {
            width: parent.width
            spacing: 2
            visible: root.pane.rows.length > 0

            Repeater {
                model: root.pane.rows

                Column {
                    id: entry
                    required property var modelData
                    required property int index
                    width: parent.width
                    spacing: 6

                    CardRule {
                        visible: entry.index > 0
                        dark: root.dark
                    }

                    PresetRow {
                        preset: entry.modelData
                    }
                }
            }
        }

        Item {
            width: parent.width
            height: newButton.height

            VanesButton {
                id: newButton
                objectName: "newPresetButton"
                anchors.right: parent.right
                dark: root.dark
                kind: "primary"
                text: "New Preset"
                onClicked: root.pane.newPreset()
            }
        }
    }

    // The open editor's sheet, over the whole window.
    Loader {
        id: editorLoader
        objectName: "editorLoader"
        active: root.pane.editor !== null
        sourceComponent: Item {
            PresetEditorSheet {
                parent: T.Overlay.overlay
                editor: root.pane.editor
                dark: root.dark
            }
        }
    }
}
