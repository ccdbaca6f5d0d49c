import QtQuick
import QtQuick.Templates as T
import Deck

// A menu button listing a display's inputs; picking one asks for the switch. The entries and the
// selection are given; the button changes nothing itself.
Item {
    id: root

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    property string title: ""
    // Each choice: value, text, symbol.
    property var choices: []
    property int selection: 0xFFFF

    signal picked(int value)

    readonly property var selected: {
        for (let i = 0; i < choices.length; ++i) {
            if (choices[i].value === selection)
                return choices[i]
        }
        return null
    }

    implicitWidth: 200
    implicitHeight: 22
    Accessible.role: Accessible.ComboBox
    Accessible.name: title
    Accessible.description: selected ? selected.text : ""

    Rectangle {
        anchors.fill: parent
        color: button.containsMouse ? Qt.rgba(root.colors.ink.r, root.colors.ink.g, root.colors.ink.b, 0.08) : "transparent"
        border.width: 1
        border.color: root.colors.ink
    }

    PanelSymbol {
        id: currentSymbol
        x: 7
        width: 14
        anchors.verticalCenter: parent.verticalCenter
        symbol: root.selected ? root.selected.symbol : ""
        size: 11
        color: root.colors.ink
    }

    Text {
        x: 7 + 14 + 6
        width: root.width - x - 22
        anchors.verticalCenter: parent.verticalCenter
        text: root.selected ? root.selected.text : ""
        textFormat: Text.PlainText
        font: Deck.caption
        color: root.colors.ink
        elide: Text.ElideRight
    }

    DeckIcon {
        anchors.right: parent.right
        anchors.rightMargin: 7
        anchors.verticalCenter: parent.verticalCenter
        width: 9
        height: 9
        name: "chevron.down"
        color: root.colors.ink
    }

    MouseArea {
        id: button
        anchors.fill: parent
        hoverEnabled: true
        onClicked: list.open()
    }

    T.Popup {
        id: list
        implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
            implicitContentWidth + leftPadding + rightPadding)
        implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
            implicitContentHeight + topPadding + bottomPadding)
        y: root.height + 2
        width: root.width
        padding: 1
        focus: true

        background: Rectangle {
            color: root.colors.sheet
            border.width: 1
            border.color: root.colors.ink
        }

        contentItem: Column {
            Text {
                width: parent.width
                leftPadding: 8
                topPadding: 4
                bottomPadding: 4
                text: root.title
                textFormat: Text.PlainText
                font: Deck.caption
                color: root.colors.muted
                elide: Text.ElideRight
            }

            Repeater {
                model: root.choices

                Rectangle {
                    id: entry
                    required property var modelData
                    width: list.availableWidth
                    height: 24
                    color: entryMouse.containsMouse ? Qt.rgba(root.colors.ink.r, root.colors.ink.g, root.colors.ink.b, 0.1) : "transparent"

                    DeckIcon {
                        x: 6
                        anchors.verticalCenter: parent.verticalCenter
                        width: 9
                        height: 9
                        visible: entry.modelData.value === root.selection
                        name: "checkmark"
                        color: root.colors.ink
                    }

                    PanelSymbol {
                        x: 20
                        width: 14
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: entry.modelData.symbol
                        size: 11
                        color: root.colors.ink
                    }

                    Text {
                        x: 40
                        width: parent.width - x - 6
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.modelData.text
                        textFormat: Text.PlainText
                        font: Deck.caption
                        color: root.colors.ink
                        elide: Text.ElideRight
                    }

                    MouseArea {
                        id: entryMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: {
                            list.close()
                            root.picked(entry.modelData.value)
                        }
                    }
                }
            }
        }
    }
}
