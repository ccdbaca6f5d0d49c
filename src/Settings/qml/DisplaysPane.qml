import QtQuick
import QtQuick.Controls.Basic
import Deck
import Lumivane.Panel

// The Displays pane over its C++ model (DisplaysPane): a card per connected display, then the displays
// seen before, syncing, the room light, the HDMI port and what happens after sleep.
Column {
    id: root

    required property QtObject pane
    readonly property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)

    spacing: 16

    // A check box that shows the model's value and asks the model to flip it.
    component Toggle: VanesCheckbox {
        property bool on: false
        signal flip(bool on)

        width: parent ? parent.width : implicitWidth
        checked: on
        nextCheckState: function() { return checkState }
        onClicked: flip(!on)
    }

    // A read-out that explains itself on hover.
    component ExplainedReadout: Readout {
        property string tip: ""

        HoverHandler {
            id: hover
        }
        ToolTip.visible: hover.hovered && tip !== ""
        ToolTip.text: tip
        ToolTip.delay: 500
    }

    Repeater {
        model: root.pane.cards

        Card {
            id: display
            required property string key
            required property var card

            // DisplaysPane.place(key): the panel's "Why?" scrolls here.
            objectName: "display-" + key
            dark: root.dark
            title: card.title
            caption: card.caption

            Column {
                visible: display.card.levels
                width: parent.width
                spacing: 8

                VaneSlider {
                    width: parent.width
                    dark: root.dark
                    symbol: "sun.max"
                    label: "Brightness"
                    tint: Deck.six.brightness
                    value: display.card.brightness
                    pending: display.card.brightnessPending === true
                    drag: root.pane.newSliderDrag()
                    onLevelSet: level => root.pane.drag(display.key, false, level)
                }

                VaneSlider {
                    visible: display.card.contrastShown
                    width: parent.width
                    dark: root.dark
                    symbol: "circle.righthalf.filled"
                    label: "Contrast"
                    tint: Deck.six.contrast
                    value: display.card.contrast
                    pending: display.card.contrastPending === true
                    drag: root.pane.newSliderDrag()
                    onLevelSet: level => root.pane.drag(display.key, true, level)
                }
            }

            CardRule {
                visible: display.card.levels
                dark: root.dark
            }

            Text {
                visible: display.card.remedyShown
                width: parent.width
                text: display.card.remedy
                textFormat: Text.StyledText
                font: Deck.caption
                color: root.colors.muted
                wrapMode: Text.Wrap
                onLinkActivated: link => Qt.openUrlExternally(link)
            }

            Row {
                visible: display.card.remedyShown
                spacing: 12

                VanesButton {
                    anchors.verticalCenter: parent.verticalCenter
                    dark: root.dark
                    kind: "primary"
                    text: "Check Displays Again"
                    onClicked: root.pane.recheck()
                }

                Text {
                    objectName: "checkNote"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.pane.checkNote
                    textFormat: Text.PlainText
                    font: Deck.caption
                    color: root.colors.muted
                }
            }

            Toggle {
                visible: display.card.dimmingSwitch
                text: "Dim in software when DDC/CI isn't answering"
                on: display.card.dimming
                onFlip: on => root.pane.setSoftwareDimming(display.key, on)
            }

            Note {
                visible: display.card.dimmingNote
                dark: root.dark
                text: "Darkens the picture, not the backlight, so shadows lose detail."
            }

            Toggle {
                visible: display.card.exclusionSwitch
                text: "Leave this display out of the brightness keys and syncing"
                on: display.card.excluded
                onFlip: on => root.pane.setExcluded(display.key, on)
            }

            CardRule {
                visible: display.card.inputShown
                dark: root.dark
            }

            InputSourceSection {
                visible: display.card.inputShown
                dark: root.dark
                asking: display.card.inputAsking !== false
                title: display.card.inputTitle || ""
                choices: display.card.inputChoices || []
                selection: display.card.inputSelection === undefined ? 0xFFFF : display.card.inputSelection
                listNote: display.card.inputListNote || ""
                commandsShown: display.card.commandsShown === true
                commandChoices: display.card.commandChoices || []
                commandSelection: display.card.commandSelection || 0
                showInMenu: display.card.showInMenu === true
                note: "Another source shows another device on this screen. Switch back with the monitor's buttons, or from another screen."
                onPicked: value => root.pane.pickInput(display.key, value)
                onAskAgain: root.pane.loadInputs(display.key, true)
                onCommandPicked: value => root.pane.pickCommand(display.key, value)
                onShowInMenuToggled: on => root.pane.setShowInputInMenu(display.key, on)
            }

            CardRule {
                visible: display.card.extraShown
                dark: root.dark
            }

            ExtraBrightnessSection {
                visible: display.card.extraShown
                dark: root.dark
                title: root.pane.extraSwitchTitle
                note: root.pane.extraNote
                on: display.card.extraOn
                amount: display.card.extraAmount
                readout: display.card.extraReadout
                onToggled: on => root.pane.setExtraBrightness(display.key, on)
                onAmountMoved: amount => root.pane.setExtraAmount(display.key, amount)
            }

            CardRule {
                dark: root.dark
            }

            Flow {
                width: parent.width
                spacing: 8

                ExplainedReadout {
                    label: "Display ID"
                    value: display.key
                    tip: "The identity this monitor reports about itself: maker, model and serial number. Its settings are kept under it."
                }

                ExplainedReadout {
                    visible: display.card.connection
                    label: "Connection"
                    value: "HDMI port, through its bridge"
                    tip: root.pane.connectionTooltip
                }
            }
        }
    }

    Card {
        objectName: "not-connected"
        visible: root.pane.remembered.length > 0
        dark: root.dark
        title: "Not Connected"
        caption: "Settings for displays that aren't plugged in now. They come back when the display does."

        Repeater {
            model: root.pane.remembered

            Column {
                id: remembered
                required property var modelData
                width: parent ? parent.width : 0
                spacing: 10

                Item {
                    width: parent.width
                    height: Math.max(names.implicitHeight, forget.implicitHeight)

                    Column {
                        id: names
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 12 - forget.width
                        spacing: 2

                        Text {
                            width: parent.width
                            text: remembered.modelData.name
                            textFormat: Text.PlainText
                            font: Deck.bodyMedium
                            color: root.colors.ink
                            wrapMode: Text.Wrap
                        }

                        Text {
                            width: parent.width
                            text: remembered.modelData.key
                            textFormat: Text.PlainText
                            font: Deck.monoSmall
                            color: root.colors.muted
                            elide: Text.ElideRight
                        }
                    }

                    VanesButton {
                        id: forget
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        dark: root.dark
                        kind: "secondary"
                        text: "Forget"
                        onClicked: root.pane.forget(remembered.modelData.key)
                    }
                }

                CardRule {
                    visible: remembered.modelData.ruleAfter
                    dark: root.dark
                }
            }
        }
    }

    Card {
        objectName: "sync"
        dark: root.dark
        title: "Sync"
        caption: root.pane.syncCaption

        Toggle {
            text: "Keep displays at the same brightness"
            on: root.pane.syncBrightness
            onFlip: on => root.pane.setSyncBrightness(on)
        }

        Note {
            visible: root.pane.showsSyncNote
            dark: root.dark
            text: "Room Light sets the monitors while it is on, so the built-in's changes don't move them."
        }
    }

    RoomLightCard {
        objectName: "room-light"
        dark: root.dark
        room: root.pane.roomLight
    }

    Card {
        objectName: "hdmi"
        visible: root.pane.hasHDMIBridge
        dark: root.dark
        title: root.pane.hdmiTitle
        caption: root.pane.hdmiCaption

        Toggle {
            text: root.pane.hdmiSwitchTitle
            on: root.pane.controlHDMIBridge
            onFlip: on => root.pane.setControlHDMIBridge(on)
        }

        Note {
            visible: !root.pane.controlHDMIBridge
            dark: root.dark
            text: "A monitor on the HDMI port keeps its own brightness. Software dimming still works."
        }
    }

    Card {
        objectName: "after-sleep"
        dark: root.dark
        title: "After Sleep or a Replug"
        caption: root.pane.afterSleepCaption

        Toggle {
            text: "Put my displays back where I left them"
            on: root.pane.restoreAfterWake
            onFlip: on => root.pane.setRestoreAfterWake(on)
        }
    }
}
