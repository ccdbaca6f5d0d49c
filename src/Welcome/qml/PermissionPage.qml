import QtQuick
import Deck
import Lumivane.Settings

// The one permission: input access for the keyboard's brightness and volume keys. The view decides what
// shows (its permission map); this only lays it out.
Column {
    id: root

    required property QtObject view
    readonly property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    readonly property var form: view.permission

    spacing: 16

    Card {
        objectName: "permissionCard"
        title: "Input Access"
        caption: "The keyboard's own brightness and volume keys, for the display your pointer is on."

        EqualWidthGroup { id: grantWidth }
        EqualWidthGroup { id: stubbornWidth }

        Item {
            width: parent.width
            height: Math.max(pill.implicitHeight, grantButtons.implicitHeight)

            GrantPill {
                id: pill
                objectName: "grantPill"
                anchors.verticalCenter: parent.verticalCenter
                dark: root.dark
                granted: root.form.pillGranted
            }
            Text {
                objectName: "grantedLine"
                x: pill.width + 12
                width: parent.width - x
                anchors.verticalCenter: parent.verticalCenter
                visible: root.form.grantedLine
                text: "The keys reach your monitors."
                textFormat: Text.PlainText
                font: Deck.caption
                color: root.colors.muted
                wrapMode: Text.Wrap
            }
            Row {
                id: grantButtons
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                visible: root.form.buttons

                VanesButton {
                    objectName: "allowButton"
                    text: root.form.allowLabel
                    kind: "primary"
                    enabled: root.form.allowEnabled
                    equalWidth: grantWidth
                    onClicked: root.view.askForInputAccess()
                }
                VanesButton {
                    objectName: "showCommandsButton"
                    text: "Show Commands"
                    equalWidth: grantWidth
                    onClicked: root.view.showCommands()
                }
            }
        }

        Note {
            objectName: "helperNote"
            visible: root.form.buttons && root.form.helperNote !== ""
            text: root.form.helperNote
        }
        Note {
            objectName: "grantNote"
            visible: root.form.buttons
            text: root.form.note
        }
        Note {
            objectName: "runNote"
            visible: root.form.runNote !== ""
            tone: root.form.runNoteWarns ? "warn" : "quiet"
            text: root.form.runNote
        }

        CardRule { visible: manual.visible }
        InputAccessCommands {
            id: manual
            objectName: "manualBlock"
            width: parent.width
            visible: root.form.manual
            access: root.view.inputAccess
        }

        CardRule { visible: stubborn.visible }
        Column {
            id: stubborn
            objectName: "stubbornBlock"
            width: parent.width
            spacing: 8
            visible: root.form.stubborn

            Text {
                width: parent.width
                text: "Still not allowed, with the rule already in?"
                textFormat: Text.PlainText
                font: Deck.bodyMedium
                color: root.colors.ink
                wrapMode: Text.Wrap
            }
            Note {
                text: root.view.texts.stubbornNote
            }
            Row {
                spacing: 10
                VanesButton {
                    text: "Show Commands"
                    equalWidth: stubbornWidth
                    onClicked: root.view.showCommands()
                }
                VanesButton {
                    objectName: "quitAndReopenButton"
                    text: "Quit and Reopen"
                    equalWidth: stubbornWidth
                    onClicked: root.view.quitAndReopen()
                }
            }
            Note {
                text: "Still refused after that? Press Quit and Reopen."
            }
        }
    }

    Card {
        title: root.view.texts.notNeededTitle
        caption: root.view.texts.notNeededCaption

        WelcomeBullet {
            title: "External monitors"
            body: root.view.texts.monitorsBody
        }
        Note {
            objectName: "monitorsNote"
            visible: root.view.monitorsNote !== ""
            tone: "warn"
            text: root.view.monitorsNote
        }
        CardRule {}
        WelcomeBullet {
            title: "The built-in display"
            body: "Its backlight, through the kernel."
        }
        CardRule {}
        WelcomeBullet {
            title: "Software dimming"
            body: "Only on a screen you switch it on for, and it says so while it is on."
        }
    }
}
