import QtQuick
import Deck
import Lumivane.Panel

// The About pane: the product and its build, where the user's data lives, and, when the application
// has an updater, how updates stand.
Column {
    id: root

    // AboutPane (C++).
    required property QtObject pane
    readonly property var colors: Deck.paletteFor(Deck.dark)

    spacing: 16

    // "Show in File Manager", "Check Now", "Release Notes" and Install stand as wide as the widest.
    EqualWidthGroup {
        id: buttonWidth
    }

    // One row of the Updates card: a symbol, a title with an optional subtitle, then its buttons.
    component UpdateRow: Item {
        id: row

        property string symbol: ""
        property color tint: Deck.paletteFor(Deck.dark).ink
        property string title: ""
        property string subtitle: ""
        default property alias buttons: buttonRow.data
        readonly property var colors: Deck.paletteFor(Deck.dark)

        width: parent ? parent.width : implicitWidth
        implicitWidth: 22 + 12 + texts.implicitWidth + 12 + buttonRow.width
        implicitHeight: Math.max(22, texts.implicitHeight, buttonRow.height)

        DeckIcon {
            anchors.verticalCenter: parent.verticalCenter
            x: (22 - width) / 2
            width: 17
            height: 17
            name: row.symbol
            color: row.tint
        }

        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            x: 22 + 12
            width: row.width - x - 12 - buttonRow.width
            spacing: 3

            Text {
                width: parent.width
                text: row.title
                textFormat: Text.PlainText
                font: Deck.bodyMedium
                color: row.colors.ink
                wrapMode: Text.Wrap
            }

            Text {
                width: parent.width
                visible: row.subtitle !== ""
                text: row.subtitle
                textFormat: Text.PlainText
                font: Deck.caption
                color: row.colors.muted
                wrapMode: Text.Wrap
            }
        }

        Row {
            id: buttonRow
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
        }
    }

    // The Install button's face: the word in the button's capitals, the version in its own case.
    component InstallLabel: Row {
        id: label

        property string version: ""
        property color color: "black"

        spacing: 6

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Install"
            textFormat: Text.PlainText
            font: Deck.capitals(Deck.kicker, 1.2)
            color: label.color
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "v" + label.version
            textFormat: Text.PlainText
            font: Qt.font({ family: Deck.kicker.family, pointSize: Deck.kicker.pointSize,
                            weight: Deck.kicker.weight, letterSpacing: 1.2 })
            color: label.color
        }
    }

    // The answer to a press that nothing on the computer took, in the card of the button or link: what
    // happened, and the address or path to copy.
    component UnopenedAnswer: Column {
        id: answer

        property string card: ""

        width: parent ? parent.width : implicitWidth
        visible: root.pane.unopenedCard === card
        spacing: 4

        Note {
            tone: "warn"
            text: root.pane.unopenedNote
        }

        TextEdit {
            objectName: "unopenedTarget"
            width: parent.width
            text: root.pane.unopened
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            activeFocusOnTab: false
            wrapMode: TextEdit.WrapAnywhere
            font: Deck.mono
            color: root.colors.ink
            selectionColor: root.colors.ink
            selectedTextColor: root.colors.sheet
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Card {
        objectName: "product"
        title: root.pane.productName
        caption: root.pane.caption
        readout: root.pane.versionLine

        Note {
            objectName: "privacy"
            text: root.pane.privacyStatement
        }

        CardRule {}

        Row {
            spacing: 18

            PanelLink {
                anchors.verticalCenter: parent.verticalCenter
                text: root.pane.siteLink
                font: Deck.body
                color: root.colors.ink
                onClicked: root.pane.openSite()
            }

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "by"
                    textFormat: Text.PlainText
                    font: Deck.body
                    color: root.colors.ink
                }

                PanelLink {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.pane.makerLink
                    font: Deck.body
                    color: root.colors.ink
                    onClicked: root.pane.openMaker()
                }
            }
        }

        UnopenedAnswer {
            objectName: "productUnopened"
            card: "product"
        }
    }

    Card {
        objectName: "data"
        title: "Your Data"

        SettingRow {
            title: "Settings, presets and the activity log"
            note: root.pane.supportFolder

            VanesButton {
                objectName: "reveal"
                text: root.pane.revealTitle
                equalWidth: buttonWidth
                onClicked: root.pane.revealSupportFolder()
            }
        }

        UnopenedAnswer {
            objectName: "dataUnopened"
            card: "data"
        }
    }

    Card {
        objectName: "updates"
        visible: root.pane.hasUpdates
        title: "Updates"

        UpdateRow {
            objectName: "status"
            symbol: root.pane.statusSymbol
            tint: root.colors.ink
            title: root.pane.statusTitle
            subtitle: root.pane.statusSubtitle

            VanesButton {
                objectName: "checkNow"
                text: "Check Now"
                equalWidth: buttonWidth
                enabled: root.pane.checkNowEnabled
                onClicked: root.pane.checkNow()
            }
        }

        CardRule {
            visible: offer.visible
        }

        UpdateRow {
            id: offer
            objectName: "offer"
            visible: root.pane.offeredVersion !== ""
            symbol: "arrow.down.circle.fill"
            tint: Deck.six.blue
            title: root.pane.offerTitle

            VanesButton {
                objectName: "releaseNotes"
                text: "Release Notes"
                equalWidth: buttonWidth
                onClicked: root.pane.openReleaseNotes()
            }

            VanesButton {
                id: installButton
                objectName: "install"
                kind: "primary"
                // The face is the install label below, not the button's own capitals.
                text: ""
                implicitWidth: Math.max(installLabel.implicitWidth, buttonWidth.width) + leftPadding + rightPadding
                enabled: root.pane.installEnabled
                Accessible.name: "Install v" + root.pane.offeredVersion
                onClicked: root.pane.install()

                InstallLabel {
                    id: installLabel
                    anchors.centerIn: parent
                    version: root.pane.offeredVersion
                    color: !installButton.enabled ? installButton.colors.muted : installButton.colors.onPrimary
                    onImplicitWidthChanged: buttonWidth.offer(implicitWidth)
                    Component.onCompleted: buttonWidth.offer(implicitWidth)
                }
            }
        }

        UnopenedAnswer {
            objectName: "updatesUnopened"
            card: "updates"
        }

        Note {
            objectName: "cannotUpdate"
            visible: root.pane.cannotUpdate
            text: root.pane.cannotUpdateNote
        }

        CardRule {}

        VanesCheckbox {
            objectName: "automaticChecks"
            width: parent.width
            text: "Check for updates automatically"
            enabled: root.pane.checksSwitchEnabled
            checked: root.pane.automaticChecks
            onToggled: root.pane.setAutomaticChecks(checked)
        }

        VanesCheckbox {
            objectName: "automaticDownloads"
            width: parent.width
            text: "Download updates automatically"
            enabled: root.pane.downloadsSwitchEnabled
            checked: root.pane.automaticDownloads
            onToggled: root.pane.setAutomaticDownloads(checked)
        }

        VanesCheckbox {
            objectName: "automaticInstalls"
            width: parent.width
            text: "Install updates automatically"
            enabled: root.pane.installsSwitchEnabled
            checked: root.pane.automaticInstalls
            onToggled: root.pane.setAutomaticInstalls(checked)
        }

        // A copy that cannot update itself has said why above; the switches are all off limits.
        Note {
            objectName: "switchesNote"
            visible: !root.pane.cannotUpdate
            text: "Each switch needs the one above it. An update installs when you press Install, unless the last switch is on."
        }
    }
}
