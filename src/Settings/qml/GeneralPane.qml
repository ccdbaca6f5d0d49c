import QtQuick
import Deck

// The General pane: six cards over its C++ model (GeneralPane). Every control draws the model's
// value and hands a change to the model, which writes it.
Column {
    id: root

    required property QtObject pane
    readonly property bool dark: Deck.dark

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
        title: "Starting Up"
        dark: root.dark

        Toggle {
            text: root.pane.loginTitle
            on: root.pane.loginOn
            onFlip: on => root.pane.setLoginItem(on)
        }

        Note {
            visible: root.pane.loginBlocked
            dark: root.dark
            tone: "warn"
            text: root.pane.loginBlockedNote
        }

        Note {
            visible: root.pane.loginError !== ""
            dark: root.dark
            tone: "warn"
            text: root.pane.loginError
        }
    }

    Card {
        title: "Appearance"
        caption: "For the windows, the panel and the on-screen display."
        dark: root.dark

        VanesSegmented {
            id: appearance
            width: 300
            dark: root.dark
            name: "Appearance"
            options: root.pane.appearanceOptions
            selection: root.pane.appearance
            onActivated: value => {
                root.pane.setAppearance(value)
                appearance.selection = Qt.binding(() => root.pane.appearance)
            }
        }
    }

    Card {
        title: root.pane.presenceTitle
        caption: root.pane.presenceCaption
        dark: root.dark

        Toggle {
            text: root.pane.taskbarTitle
            on: root.pane.showInTaskbar
            onFlip: on => root.pane.setShowInTaskbar(on)
        }

        CardRule {
            visible: root.pane.offersQuit
            dark: root.dark
        }

        Item {
            objectName: "quitRow"
            visible: root.pane.offersQuit
            width: parent.width
            height: Math.max(quitNote.implicitHeight, quitButton.implicitHeight)

            Note {
                id: quitNote
                anchors.left: parent.left
                anchors.right: quitButton.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                dark: root.dark
                text: root.pane.quitNote
            }

            VanesButton {
                id: quitButton
                objectName: "quitButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: root.pane.quitTitle
                onClicked: root.pane.quit()
            }
        }
    }

    Card {
        title: "On-Screen Display"
        caption: root.pane.hudCaption
        dark: root.dark

        Toggle {
            text: "Show the on-screen display when a value changes"
            on: root.pane.showHUD
            onFlip: on => root.pane.setShowHUD(on)
        }

        Item {
            visible: root.pane.showHUD
            width: parent.width
            height: Math.max(hudSlider.height, hudReadout.height)

            VanesRangeSlider {
                id: hudSlider
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 12 - hudReadout.width
                dark: root.dark
                name: "How long it stays"
                from: 0.6
                to: 4.0
                step: 0.2
                value: root.pane.hudSeconds
                onMoved: seconds => {
                    root.pane.setHudSeconds(seconds)
                    hudSlider.value = Qt.binding(() => root.pane.hudSeconds)
                }
            }

            Readout {
                id: hudReadout
                objectName: "hudReadout"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                value: root.pane.hudReadout
            }
        }
    }

    Card {
        objectName: "windows"
        title: "Windows"
        dark: root.dark

        Toggle {
            text: "Remember last window positions"
            on: root.pane.rememberWindowPlaces
            onFlip: on => root.pane.setRememberWindowPlaces(on)
        }

        Note {
            dark: root.dark
            text: root.pane.windowsNote
        }
    }

    Card {
        // GeneralPane.privacyPlace(): the Activity Log's link scrolls here.
        objectName: "logPrivacy"
        title: "Privacy of Your Log"
        caption: root.pane.privacyCaption
        dark: root.dark

        Toggle {
            text: "Ask to unlock the Activity Log"
            enabled: root.pane.logLockEditable
            on: root.pane.logLocked
            onFlip: on => root.pane.setLogLock(on)
        }

        Note {
            dark: root.dark
            tone: root.pane.lockNoteWarns ? "warn" : "quiet"
            text: root.pane.lockNote
        }

        Note {
            visible: root.pane.lockMessage !== ""
            dark: root.dark
            tone: "warn"
            text: root.pane.lockMessage
        }

        CardRule {
            visible: root.pane.logLocked
            dark: root.dark
        }

        SettingRow {
            visible: root.pane.logLocked
            dark: root.dark
            title: "Stay unlocked after leaving it"
            note: "After you choose another pane or close Settings. Sleep, locking the screen and switching users lock it at once."

            VanesMenu {
                width: 170
                dark: root.dark
                menu: root.pane.unlockMenu
            }
        }

        CardRule {
            dark: root.dark
        }

        SettingRow {
            dark: root.dark
            title: "Keep the Activity Log for"
            note: root.pane.keepNote

            VanesMenu {
                width: 170
                dark: root.dark
                menu: root.pane.keepMenu
            }
        }

        CardRule {
            dark: root.dark
        }

        VanesButton {
            dark: root.dark
            kind: "secondary"
            text: "Open the Activity Log"
            onClicked: root.pane.openActivityLog()
        }

        Note {
            dark: root.dark
            text: root.pane.diagnosticsNote
        }
    }
}
