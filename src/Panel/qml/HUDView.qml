import QtQuick
import Deck

// The on-screen display's card: the symbol, the level as a row of segments (or what went wrong), and
// the display's name. It fades and grows in when shown, and fades and shrinks out when dismissed.
Item {
    id: root

    // The window that raised the card (OnScreenDisplayWindow): the reading and whether it is visible.
    required property QtObject display
    property bool dark: Deck.dark

    // The card's own colours: a thick frosted plate, the ink on it, and the unlit segments.
    readonly property color plate: dark ? Qt.rgba(0.13, 0.13, 0.14, 0.90) : Qt.rgba(0.96, 0.96, 0.96, 0.92)
    readonly property color primary: dark ? Qt.rgba(1, 1, 1, 0.92) : Qt.rgba(0, 0, 0, 0.85)
    readonly property color secondary: dark ? Qt.rgba(1, 1, 1, 0.55) : Qt.rgba(0, 0, 0, 0.5)
    readonly property color quaternary: dark ? Qt.rgba(1, 1, 1, 0.16) : Qt.rgba(0, 0, 0, 0.1)

    // The window takes this size: the card's, and nothing around it.
    implicitWidth: card.width
    implicitHeight: card.height

    Item {
        id: card
        objectName: "card"
        visible: root.display.hasReading
        width: 236
        height: Math.max(236, content.implicitHeight + 44)
        opacity: root.display.cardVisible ? 1 : 0
        // Shrinking inside a window of the card's shape would bare its edges.
        scale: root.display.cardVisible || !root.display.composited ? 1 : 0.94
        transformOrigin: Item.Center

        Behavior on opacity { NumberAnimation { duration: 260; easing.type: Easing.OutCubic } }
        Behavior on scale { NumberAnimation { duration: 260; easing.type: Easing.OutBack; easing.overshoot: 0.6 } }

        Rectangle {
            anchors.fill: parent
            radius: 26
            color: root.plate
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.09)
        }

        Column {
            id: content
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            spacing: 16

            Item {
                width: parent.width
                height: 58

                DeckIcon {
                    anchors.centerIn: parent
                    width: 52
                    height: 52
                    name: root.display.symbol
                    color: root.primary
                }
            }

            Text {
                visible: root.display.problem !== ""
                x: 18
                width: parent.width - 36
                text: root.display.problem
                textFormat: Text.PlainText
                font: Deck.font(12, Font.Medium)
                color: root.primary
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            Row {
                id: bar
                visible: root.display.problem === ""
                x: 26
                width: parent.width - 52
                height: 8
                spacing: 2

                Repeater {
                    model: root.display.segments
                    Rectangle {
                        required property int index
                        width: (bar.width - bar.spacing * (root.display.segments - 1)) / root.display.segments
                        height: 8
                        radius: 1.5
                        color: index < root.display.litSegments ? root.primary : root.quaternary
                        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
                    }
                }
            }

            Column {
                x: 14
                width: parent.width - 28
                spacing: 2

                Text {
                    width: parent.width
                    text: root.display.displayName
                    textFormat: Text.PlainText
                    font: Deck.font(11, Font.DemiBold)
                    color: root.primary
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }

                Text {
                    width: parent.width
                    visible: root.display.caption !== ""
                    text: root.display.caption
                    textFormat: Text.PlainText
                    font: Deck.font(10)
                    color: root.secondary
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
