import QtQuick
import Deck

// The last page: where the application lives, starting it at login, and what to do when a monitor
// will not answer. Its links are the product's own and are handled in this process.
Column {
    id: root

    required property QtObject view
    readonly property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)

    spacing: 16

    Card {
        title: "Where It Lives"
        caption: root.view.texts.whereItLivesCaption

        Item {
            width: parent.width
            height: Math.max(plate.height, whereText.height)

            ScreenPlate {
                id: plate
                anchors.verticalCenter: parent.verticalCenter
                padding: 7
                Image {
                    width: 30
                    height: 22
                    source: root.view.mark
                    sourceSize: Qt.size(30 * 3, 22 * 3)
                    // Not kept in the shared image cache, which outlives the window.
                    cache: false
                    Accessible.ignored: true
                }
            }
            Text {
                id: whereText
                objectName: "whereItLivesText"
                x: plate.width + 12
                width: parent.width - x
                anchors.verticalCenter: parent.verticalCenter
                text: root.view.texts.whereItLivesBody
                textFormat: Text.StyledText
                font: Deck.caption
                color: root.colors.muted
                linkColor: root.colors.ink
                wrapMode: Text.Wrap
                onLinkActivated: link => root.view.openLink(link)
            }
        }
    }

    Card {
        title: "Starting Up"
        caption: root.view.texts.startingUpCaption

        VanesCheckbox {
            objectName: "loginSwitch"
            width: parent.width
            text: root.view.texts.loginTitle
            checked: root.view.loginOn
            nextCheckState: function() { return checkState }
            onClicked: root.view.setLoginItem(!root.view.loginOn)
        }
        Note {
            objectName: "loginBlockedNote"
            visible: root.view.loginBlocked
            tone: "warn"
            text: root.view.texts.loginBlockedNote
        }
        Note {
            objectName: "loginErrorNote"
            visible: root.view.loginError !== ""
            tone: "warn"
            text: root.view.loginError
        }
    }

    Card {
        title: "If a Monitor Won't Answer"
        caption: "Often it is one setting in the monitor's own menu."

        Text {
            width: parent.width
            text: root.view.texts.monitorBody
            textFormat: Text.StyledText
            font: Deck.caption
            color: root.colors.muted
            linkColor: root.colors.ink
            wrapMode: Text.Wrap
            onLinkActivated: link => root.view.openLink(link)
        }
    }
}
