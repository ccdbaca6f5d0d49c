import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Deck
import Lumivane.Settings

// The sheet in which a preset is made or changed, over the Settings window: name and symbol, a card per
// display it can set, the output in use, and Cancel and Save Preset under the problem line. Escape
// cancels; Return saves when the draft may be saved. It closes itself when the editor is done.
Popup {
    id: root

    required property QtObject editor
    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    // The scrolling band's height, fixed once its content was first laid out.
    property real cardsHeight: 0

    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.max(0, Math.round((parent.height - height) / 2)) : 0
    width: 640
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose

    Component.onCompleted: open()
    onOpened: if (root.editor && root.editor.isNew) nameField.forceActiveFocus()

    Connections {
        target: root.editor
        function onClosed() {
            root.close()
        }
    }

    Shortcut {
        sequence: "Escape"
        enabled: root.opened
        onActivated: root.editor.cancel()
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: root.opened && root.editor.canSave
        onActivated: root.editor.save()
    }

    EqualWidthGroup {
        id: footerWidth
    }

    background: Rectangle {
        objectName: "editorSheet"
        color: root.colors.bezel
    }

    contentItem: Column {
        width: root.width

        // Header.
        Column {
            x: 24
            width: parent.width - 48
            topPadding: 22
            bottomPadding: 14
            spacing: 8

            Text {
                objectName: "editorCaption"
                text: (root.editor.isNew ? "New Preset" : "Edit Preset").toUpperCase()
                textFormat: Text.PlainText
                font: Deck.capitals(Deck.font(24, Font.Bold), 0.8)
                color: root.colors.ink
            }
            Rectangle {
                width: parent.width
                height: 3
                color: root.colors.ink
            }
            Text {
                width: parent.width
                text: "Drag a slider and the screen follows. Untick a level to leave it alone. A display that isn't plugged in when the preset runs is skipped."
                textFormat: Text.PlainText
                font: Deck.caption
                color: root.colors.muted
                wrapMode: Text.Wrap
            }
        }

        ScrollFade {
            id: band
            objectName: "editorBand"
            width: parent.width
            height: root.cardsHeight > 0 ? root.cardsHeight : 470
            color: root.colors.bezel
            fadeHeight: 84
            cue: root.colors.muted

            Column {
                id: cards
                x: 24
                width: band.width - 48
                bottomPadding: 16
                spacing: 14

                onHeightChanged: if (root.cardsHeight <= 0 && height > 0) Qt.callLater(root.measure)

                Card {
                    dark: root.dark
                    title: "Name"

                    Row {
                        spacing: 12

                        VanesField {
                            id: nameField
                            objectName: "nameField"
                            width: 260
                            dark: root.dark
                            placeholderText: "Name it, like Reading"
                            text: root.editor.name
                            onTextEdited: root.editor.name = text
                        }
                    }

                    Row {
                        objectName: "symbolPicker"
                        spacing: 6

                        Repeater {
                            model: root.editor.symbols

                            T.AbstractButton {
                                id: cell
                                required property var modelData
                                readonly property bool selected: root.editor.symbol === modelData.symbol
                                objectName: "symbol-" + modelData.symbol
                                implicitWidth: 32
                                implicitHeight: 28
                                Accessible.name: modelData.name + " symbol"
                                Accessible.role: Accessible.Button
                                Accessible.selected: selected
                                ToolTip.delay: 600
                                ToolTip.visible: hovered
                                ToolTip.text: modelData.name
                                onClicked: root.editor.symbol = modelData.symbol
                                hoverEnabled: true

                                background: Rectangle {
                                    color: cell.selected ? root.colors.ink : "transparent"
                                    border.width: 1
                                    border.color: cell.selected ? root.colors.ink : Qt.rgba(root.colors.ink.r, root.colors.ink.g, root.colors.ink.b, 0.45)
                                }
                                contentItem: Item {
                                    DeckIcon {
                                        anchors.centerIn: parent
                                        width: 13
                                        height: 13
                                        name: cell.modelData.symbol
                                        color: cell.selected ? root.colors.sheet : root.colors.ink
                                    }
                                }
                            }
                        }
                    }
                }

                Repeater {
                    model: root.editor.cards

                    EditorDisplayCard {
                        required property var modelData
                        dark: root.dark
                        editor: root.editor
                        card: modelData
                    }
                }

                Card {
                    objectName: "outputCard"
                    visible: root.editor.showsOutput
                    dark: root.dark
                    title: "Output In Use"
                    caption: root.editor.outputCaption

                    LevelRow {
                        dark: root.dark
                        editor: root.editor
                        key: ""
                        level: "volume"
                        label: "Volume"
                        symbol: "speaker.wave.2"
                        tint: Deck.six.volume
                        current: root.editor.outputCurrent
                    }
                }

                T.AbstractButton {
                    id: addButton
                    objectName: "addDisplay"
                    visible: root.editor.candidates.length > 0
                    implicitWidth: addRow.implicitWidth
                    implicitHeight: addRow.implicitHeight
                    Accessible.name: "Add a Display That Isn't Connected"
                    onClicked: adding.visible ? adding.close() : adding.open()

                    contentItem: Row {
                        id: addRow
                        spacing: 4

                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "<u>Add a Display That Isn't Connected</u>"
                            textFormat: Text.StyledText
                            font: Deck.caption
                            color: root.colors.ink
                        }
                        DeckIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 11.5
                            height: 11.5
                            name: "chevron.down"
                            color: root.colors.ink
                        }
                    }

                    Popup {
                        id: adding
                        y: -height - 4
                        width: 280
                        padding: 6

                        background: Rectangle {
                            color: root.colors.sheet
                            border.width: 1
                            border.color: root.colors.cardBorder
                        }

                        contentItem: Column {
                            spacing: 2

                            Repeater {
                                model: root.editor.candidates

                                T.AbstractButton {
                                    id: candidate
                                    required property var modelData
                                    objectName: "candidate-" + modelData.key
                                    width: 268
                                    implicitHeight: 26
                                    Accessible.name: modelData.title
                                    onClicked: {
                                        adding.close()
                                        root.editor.addDisplay(modelData.key)
                                    }

                                    background: Rectangle {
                                        color: candidate.hovered ? Qt.rgba(root.colors.ink.r, root.colors.ink.g, root.colors.ink.b, 0.08) : "transparent"
                                    }
                                    contentItem: Row {
                                        leftPadding: 6
                                        spacing: 8

                                        DeckIcon {
                                            anchors.verticalCenter: parent.verticalCenter
                                            width: 13
                                            height: 13
                                            name: "display"
                                            color: root.colors.ink
                                        }
                                        Text {
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: candidate.modelData.title
                                            textFormat: Text.PlainText
                                            font: Deck.body
                                            color: root.colors.ink
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        // Footer.
        Item {
            width: parent.width
            height: footer.height

            Rectangle {
                width: parent.width
                height: 1
                color: Qt.rgba(root.colors.ink.r, root.colors.ink.g, root.colors.ink.b, 0.3)
            }

            Column {
                id: footer
                x: 24
                width: parent.width - 48
                topPadding: 14
                bottomPadding: 14
                spacing: 8

                Text {
                    objectName: "problemLine"
                    width: parent.width
                    horizontalAlignment: Text.AlignRight
                    // A space keeps the line's height.
                    text: root.editor.problem !== "" ? root.editor.problem : " "
                    textFormat: Text.PlainText
                    font: Deck.caption
                    color: root.colors.muted
                }

                Row {
                    anchors.right: parent.right
                    spacing: 10

                    VanesButton {
                        objectName: "cancel"
                        dark: root.dark
                        text: "Cancel"
                        equalWidth: footerWidth
                        onClicked: root.editor.cancel()
                    }
                    VanesButton {
                        objectName: "save"
                        dark: root.dark
                        kind: "primary"
                        text: "Save Preset"
                        equalWidth: footerWidth
                        enabled: root.editor.canSave
                        onClicked: root.editor.save()
                    }
                }
            }
        }
    }

    function measure() {
        if (root.cardsHeight <= 0 && cards.height > 0)
            root.cardsHeight = Math.min(cards.height, 470)
    }
}
