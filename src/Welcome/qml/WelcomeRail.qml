import QtQuick
import Deck

// The walkthrough's left column, always on the near-black strip: the mark and name, one row per page
// (any page can be chosen), and at the foot the displays' status and the version.
Rectangle {
    id: rail

    required property QtObject view
    readonly property color light: Deck.railFoot

    function lightAt(opacity) {
        return Qt.rgba(light.r, light.g, light.b, opacity)
    }

    width: 206
    color: Deck.screen

    Column {
        id: top
        width: rail.width

        Column {
            x: 18
            width: rail.width - 36
            topPadding: 32
            bottomPadding: 16
            spacing: 10

            Image {
                width: 56
                height: 41
                source: rail.view.mark
                sourceSize: Qt.size(56 * 3, 41 * 3)
                // Not kept in the shared image cache, which outlives the window.
                cache: false
                Accessible.ignored: true
            }
            Text {
                text: rail.view.texts.productName
                textFormat: Text.PlainText
                font: Deck.font(21, Font.Bold)
                color: rail.light
            }
            Text {
                objectName: "railKicker"
                text: rail.view.texts.railKicker
                textFormat: Text.PlainText
                font: Deck.capitals(Deck.kicker, 1.6)
                color: rail.lightAt(0.5)
            }
        }

        Repeater {
            model: rail.view.railRows

            delegate: Rectangle {
                id: row
                required property var modelData
                objectName: "railRow-" + modelData.page
                width: rail.width
                height: rowContent.height + 14
                color: modelData.current ? rail.lightAt(0.08) : "transparent"
                Accessible.role: Accessible.Button
                Accessible.name: modelData.title
                Accessible.selected: modelData.current
                Accessible.onPressAction: rail.view.goTo(modelData.page)

                Rectangle {
                    width: 3
                    height: parent.height
                    color: row.modelData.current ? Deck.live : "transparent"
                }

                Row {
                    id: rowContent
                    x: 13
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10

                    Item {
                        width: 18
                        height: 16
                        DeckIcon {
                            objectName: "railCheck"
                            anchors.verticalCenter: parent.verticalCenter
                            width: 10
                            height: 10
                            visible: row.modelData.passed
                            name: "checkmark"
                            color: rail.lightAt(0.62)
                        }
                    }
                    DeckIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 14
                        height: 14
                        name: row.modelData.symbol
                        color: row.modelData.current ? rail.light : rail.lightAt(0.6)
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.modelData.title
                        textFormat: Text.PlainText
                        font: Deck.font(13, row.modelData.current ? Font.DemiBold : Font.Normal)
                        color: row.modelData.current ? rail.light : rail.lightAt(0.72)
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: rail.view.goTo(row.modelData.page)
                }
            }
        }
    }

    Column {
        id: foot
        x: 18
        width: rail.width - 36
        y: Math.max(top.height + 20, rail.height - height)
        topPadding: 12
        bottomPadding: 16
        spacing: 8

        Rectangle {
            width: foot.width
            height: 1
            color: rail.lightAt(0.16)
        }

        Row {
            spacing: 7
            StatusPip {
                objectName: "railPip"
                y: 4
                on: rail.view.needsAttention
                onScreen: true
            }
            Text {
                objectName: "railStatus"
                width: foot.width - 14
                text: rail.view.statusLine
                textFormat: Text.PlainText
                font: Deck.monoSmall
                color: rail.lightAt(0.72)
                wrapMode: Text.Wrap
            }
        }

        Column {
            spacing: 2
            Text {
                text: rail.view.texts.versionLine
                textFormat: Text.PlainText
                font: Deck.monoSmall
                color: Deck.railFoot
            }
            Text {
                text: "No account. No telemetry."
                textFormat: Text.PlainText
                font: Deck.monoSmall
                color: Deck.railFoot
            }
        }
    }
}
