import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Deck
import Lumivane.Panel

// The Settings window: the rail of panes at the left, the chosen pane at the right. The window's
// title, sizes and place are set by its owner; `panes` and `pane` come from it too.
Window {
    id: root

    // [{ name, title }] in rail order.
    required property var panes
    property string pane: "general"
    // The sound pane's model (SoundViewModel); null leaves that pane empty.
    property QtObject sound: null

    readonly property var colors: Deck.paletteFor(Deck.dark)
    readonly property var current: panes.find(entry => entry.name === pane) || panes[0]

    color: colors.sheet

    Shortcut {
        sequence: "Escape"
        onActivated: root.close()
    }

    Rectangle {
        id: rail
        width: 220
        height: parent.height
        color: root.colors.bezel

        Column {
            anchors.fill: parent
            anchors.topMargin: 28
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 2

            Repeater {
                model: root.panes

                delegate: Rectangle {
                    required property var modelData
                    readonly property bool chosen: modelData.name === root.pane
                    objectName: "rail-" + modelData.name
                    width: parent.width
                    height: 32
                    radius: 6
                    color: chosen ? root.colors.well : "transparent"

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        x: 12
                        text: parent.modelData.title
                        font: parent.chosen ? Deck.bodyMedium : Deck.body
                        color: root.colors.ink
                    }

                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.pane = parent.modelData.name
                    }
                }
            }
        }
    }

    Item {
        anchors.left: rail.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: 32

        PaneHeader {
            id: header
            title: root.current.title
        }

        // Made afresh each time the pane is chosen, so that it reads the devices again.
        Flickable {
            id: soundPage
            objectName: "soundPage"
            visible: root.pane === "sound" && root.sound !== null
            anchors.top: header.bottom
            anchors.topMargin: 24
            anchors.bottom: parent.bottom
            width: parent.width
            contentHeight: soundLoader.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            Loader {
                id: soundLoader
                width: soundPage.width
                active: soundPage.visible
                sourceComponent: SoundPane {
                    sound: root.sound
                }
            }
        }

        Text {
            objectName: "emptyPane"
            visible: !soundPage.visible
            anchors.top: header.bottom
            anchors.topMargin: 24
            width: parent.width
            text: qsTr("Nothing to set here yet.")
            font: Deck.body
            color: root.colors.muted
            wrapMode: Text.WordWrap
        }
    }
}
