import QtQuick
import Deck

// The Keys pane: four cards over its C++ model (KeysPane). Every control draws the model's value and
// hands a change to the model, which writes it.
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

    Card {
        objectName: "keysCard"
        title: "Brightness and Volume Keys"
        caption: root.pane.keysCaption
        dark: root.dark

        Toggle {
            text: "Use my keyboard's brightness and volume keys"
            on: root.pane.interceptMediaKeys
            onFlip: on => root.pane.setInterceptMediaKeys(on)
        }

        CardRule {
            visible: root.pane.interceptMediaKeys
            dark: root.dark
        }

        Item {
            visible: root.pane.interceptMediaKeys
            width: parent.width
            height: Math.max(pill.implicitHeight, grantButtons.implicitHeight, reach.implicitHeight)

            GrantPill {
                id: pill
                objectName: "grantPill"
                anchors.verticalCenter: parent.verticalCenter
                dark: root.dark
                granted: root.pane.granted
            }

            Text {
                id: reach
                visible: root.pane.granted
                anchors.left: pill.right
                anchors.leftMargin: 12
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "The keys reach your monitors."
                textFormat: Text.PlainText
                font: Deck.caption
                color: root.colors.muted
                elide: Text.ElideRight
            }

            EqualWidthGroup { id: grantWidth }

            Row {
                id: grantButtons
                visible: !root.pane.granted
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12

                VanesButton {
                    objectName: "allowInputAccess"
                    dark: root.dark
                    kind: "primary"
                    text: root.pane.access.allowLabel
                    enabled: root.pane.access.allowEnabled
                    equalWidth: grantWidth
                    onClicked: root.pane.askForAccessibility()
                }
                VanesButton {
                    objectName: "howToAllow"
                    dark: root.dark
                    kind: "secondary"
                    text: "How to Allow"
                    equalWidth: grantWidth
                    onClicked: root.pane.openGrantHelp()
                }
            }
        }

        Note {
            objectName: "helperNote"
            visible: root.pane.interceptMediaKeys && !root.pane.granted && root.pane.access.helperNote !== ""
            dark: root.dark
            text: root.pane.access.helperNote
        }
        Note {
            objectName: "grantNote"
            visible: root.pane.interceptMediaKeys && !root.pane.granted
            dark: root.dark
            text: root.pane.grantNote
        }
        Note {
            objectName: "runNote"
            visible: root.pane.interceptMediaKeys && root.pane.access.runNote !== ""
            dark: root.dark
            tone: root.pane.access.runNoteWarns ? "warn" : "quiet"
            text: root.pane.access.runNote
        }

        CardRule {
            visible: commands.visible
            dark: root.dark
        }
        InputAccessCommands {
            id: commands
            objectName: "commandsBlock"
            width: parent.width
            visible: root.pane.interceptMediaKeys && !root.pane.granted && root.pane.access.manual
            dark: root.dark
            access: root.pane.inputAccess
        }
    }

    Card {
        objectName: "darkModeCard"
        title: "Toggle Dark Mode"
        caption: root.pane.darkModeCaption
        dark: root.dark

        Toggle {
            text: "Toggle dark mode with a shortcut"
            on: root.pane.darkModeShortcutOn
            onFlip: on => root.pane.setDarkModeShortcutOn(on)
        }

        CardRule {
            visible: root.pane.darkModeShortcutOn
            dark: root.dark
        }

        Item {
            visible: root.pane.darkModeShortcutOn
            width: parent.width
            height: Math.max(shortcutRow.implicitHeight, toggleNow.implicitHeight)

            FieldRow {
                id: shortcutRow
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: implicitWidth
                dark: root.dark
                label: "Shortcut"

                ShortcutRecorder {
                    objectName: "shortcutRecorder"
                    dark: root.dark
                    keys: root.pane.shortcutKeys
                    recording: root.pane.recording
                    accessibleName: root.pane.shortcutName
                    capture: root.pane.capture
                    onPressed: root.pane.pressRecorder()
                }
            }

            VanesButton {
                id: toggleNow
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                dark: root.dark
                kind: "secondary"
                text: "Toggle Dark Mode"
                onClicked: root.pane.toggleDarkMode()
            }
        }

        Text {
            objectName: "shortcutProblem"
            visible: root.pane.darkModeShortcutOn && root.pane.shortcutProblem !== ""
            width: parent.width
            text: root.pane.shortcutProblem
            textFormat: Text.PlainText
            font: Deck.caption
            color: root.colors.warn
            wrapMode: Text.Wrap
        }

        KeyHint {
            visible: root.pane.darkModeShortcutOn && root.pane.recording
            dark: root.dark
            parts: [["Delete"], "restores", root.pane.defaultShortcutKeys, "and", ["Esc"], "keeps the one you had."]
        }

        Note {
            visible: root.pane.darkModeShortcutOn && !root.pane.recording
            dark: root.dark
            text: "Click the shortcut, then press the new one."
        }
    }

    Card {
        title: "Which Display the Brightness Keys Change"
        dark: root.dark

        Column {
            width: parent.width
            spacing: 2

            Repeater {
                model: root.pane.keyTargets

                delegate: VanesRadioRow {
                    required property var modelData
                    width: parent ? parent.width : implicitWidth
                    dark: root.dark
                    title: modelData.title
                    on: root.pane.keyTarget === modelData.value
                    onChoose: root.pane.setKeyTarget(modelData.value)
                }
            }
        }

        FieldRow {
            visible: root.pane.keyTarget === "pinned"
            dark: root.dark
            label: "Display"

            VanesMenu {
                objectName: "pinnedMenu"
                width: 290
                dark: root.dark
                menu: root.pane.pinnedMenu
                onlyChoiceNote: "The only display connected now. Plug in another to choose it."
                // The label lines up with the text in the menu's face.
                baselineOffset: (Math.max(28, faceText.height + 10) - faceText.height) / 2 + faceText.ascent

                FontMetrics {
                    id: faceText
                    font: Deck.body
                }
            }
        }
    }

    Card {
        objectName: "stepCard"
        title: "Step Size"
        caption: "How far one press moves a slider."
        dark: root.dark

        Item {
            width: parent.width
            height: Math.max(stepSlider.height, stepReadout.height)

            VanesRangeSlider {
                id: stepSlider
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 12 - stepReadout.width
                dark: root.dark
                name: "Step size"
                from: 0.02
                to: 0.25
                step: 0.01
                value: root.pane.keyStep
                onMoved: step => {
                    root.pane.setKeyStep(step)
                    stepSlider.value = Qt.binding(() => root.pane.keyStep)
                }
            }

            Readout {
                id: stepReadout
                objectName: "stepReadout"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                value: root.pane.stepReadout
            }
        }

        KeyHint {
            dark: root.dark
            parts: ["Hold", root.pane.fineStepKeys, "for a quarter step."]
        }
    }
}
