import QtQuick
import Deck

// The presets block: a header with the link to the presets pane, a hint while there are none, and a
// grid of buttons in as few rows of at most four as possible. The lit button is the view model's.
Column {
    id: root

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    property QtObject panel: null
    readonly property var presets: panel ? panel.presets : []
    readonly property var rows: panel ? panel.presetRows : []

    width: 320
    spacing: 6

    Item {
        x: 14
        width: root.width - 28
        height: Math.max(heading.implicitHeight, link.implicitHeight)

        Text {
            id: heading
            anchors.verticalCenter: parent.verticalCenter
            text: "Presets"
            textFormat: Text.PlainText
            font: Deck.capitals(Deck.kicker, 1.5)
            color: root.colors.muted
        }

        PanelLink {
            id: link
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: root.panel ? root.panel.presetLinkTitle : ""
            symbol: "chevron.right"
            font: Deck.font(11.5, Font.Medium)
            color: root.colors.ink
            help: "Make, change and order presets in Settings"
            onClicked: if (root.panel) root.panel.openPresets()
        }
    }

    Text {
        x: 14
        width: root.width - 28
        visible: root.presets.length === 0
        text: root.panel ? root.panel.presetEmptyHint : ""
        textFormat: Text.PlainText
        font: Deck.caption
        color: root.colors.muted
        wrapMode: Text.Wrap
    }

    Item {
        id: grid
        x: 14
        width: root.width - 28
        height: root.panel ? root.panel.presetGridHeight : 0
        visible: height > 0
        readonly property real buttonWidth: root.panel ? root.panel.presetButtonWidth(width, root.panel.presetsPerRow) : width

        Column {
            width: parent.width
            spacing: 6

            Repeater {
                model: root.rows.length

                Row {
                    id: gridRow
                    required property int index
                    readonly property var cells: root.rows[index] || []
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 6

                    Repeater {
                        model: gridRow.cells.length

                        Rectangle {
                            id: button
                            required property int index
                            readonly property var preset: root.presets[gridRow.cells[index]] || ({})
                            readonly property bool lit: preset.lit === true
                            readonly property color tone: lit ? root.colors.sheet : root.colors.ink
                            width: grid.buttonWidth
                            height: 46
                            color: lit ? root.colors.ink : "transparent"
                            border.width: 1
                            border.color: root.colors.ink
                            Accessible.role: Accessible.Button
                            Accessible.name: preset.name || ""
                            Accessible.description: preset.help || ""
                            Accessible.onPressAction: root.panel.applyPreset(preset.index)
                            activeFocusOnTab: true
                            Keys.onReturnPressed: root.panel.applyPreset(preset.index)
                            Keys.onEnterPressed: root.panel.applyPreset(preset.index)
                            Keys.onSpacePressed: root.panel.applyPreset(preset.index)

                            Column {
                                anchors.centerIn: parent
                                width: parent.width - 8
                                spacing: 4

                                PanelSymbol {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    symbol: button.preset.symbol || ""
                                    size: 13
                                    color: button.tone
                                }

                                // One line: a long name is cut short and shown whole in the tip.
                                Text {
                                    id: nameText
                                    objectName: "presetName"
                                    width: parent.width
                                    horizontalAlignment: Text.AlignHCenter
                                    text: button.preset.name || ""
                                    textFormat: Text.PlainText
                                    font: Deck.capitals(Deck.kicker, 0.8)
                                    color: button.tone
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                            }

                            MouseArea {
                                anchors.fill: parent
                                onClicked: if (root.panel) root.panel.applyPreset(button.preset.index)
                            }

                            HoverHandler {
                                id: hover
                            }

                            // Its own tip, which leaves Escape to the panel: the shared one closes on
                            // Escape and takes the press that should close the panel.
                            DeckToolTip {
                                objectName: "presetTip"
                                text: root.panel ? root.panel.presetToolTip(button.preset.name || "", button.preset.help || "", nameText.truncated) : ""
                                delay: 500
                                visible: hover.hovered && text !== ""
                            }

                            FocusRing {
                                dark: root.dark
                                gap: 3
                            }
                        }
                    }
                }
            }
        }
    }
}
