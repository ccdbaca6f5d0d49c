import QtQuick
import Deck

// A shortcut as key caps; clicked, it listens for the next combination. It keeps no state: the owner
// says whether it listens and the key capture behind it reads the keys.
Item {
    id: root

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    property var keys: []
    property bool recording: false
    property string accessibleName: ""
    // The pane's key capture: this field is where its presses belong.
    property QtObject capture: null

    signal pressed()

    implicitWidth: 184
    implicitHeight: Math.max(caps.implicitHeight, prompt.implicitHeight) + 10
    baselineOffset: recording ? prompt.y + prompt.baselineOffset : caps.y + caps.baselineOffset
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: root.pressed()

    Component.onCompleted: if (capture) capture.area = root
    Component.onDestruction: if (capture && capture.area === root) capture.area = null

    Rectangle {
        anchors.fill: parent
        color: root.recording ? Qt.rgba(root.colors.ink.r, root.colors.ink.g, root.colors.ink.b, 0.08) : "transparent"
        border.width: 1
        border.color: root.recording ? root.colors.ink : Qt.rgba(root.colors.ink.r, root.colors.ink.g, root.colors.ink.b, 0.55)
    }

    MenuKeys {
        id: caps
        anchors.centerIn: parent
        visible: !root.recording
        dark: root.dark
        keys: root.keys
    }

    Text {
        id: prompt
        objectName: "pressKeys"
        anchors.centerIn: parent
        visible: root.recording
        text: "PRESS KEYS"
        textFormat: Text.PlainText
        font: Deck.capitals(Deck.kicker, 1.3)
        color: root.colors.ink
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        onClicked: root.pressed()
    }
}
