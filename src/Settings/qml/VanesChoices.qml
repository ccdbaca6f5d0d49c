import QtQuick
import QtQuick.Controls.Basic
import Deck

// The open list of a pop-up menu over its C++ list (VanesChoices): a check mark on the selected row,
// the highlight on the row under the pointer or the keyboard, a click chooses. The keys go to the
// list's own logic.
Rectangle {
    id: root

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    required property QtObject choices

    implicitWidth: 220
    implicitHeight: Math.min(340, Math.max(30, rows.contentHeight + 10))
    color: colors.sheet
    border.width: 1
    border.color: Qt.rgba(colors.ink.r, colors.ink.g, colors.ink.b, 0.55)
    Accessible.role: Accessible.List

    // Scrolls the highlighted row into view, as when the list opens.
    function showHighlighted() {
        rows.positionViewAtIndex(choices.highlighted, ListView.Contain)
    }

    // Escape closes the list; it is kept from the window's own shortcuts while the list is open.
    signal dismissed()

    Keys.onShortcutOverride: event => event.accepted = event.key === Qt.Key_Escape
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Escape) {
            event.accepted = true
            root.dismissed()
            return
        }
        event.accepted = root.choices.keyPressed(event.key, event.text)
    }

    ListView {
        id: rows
        anchors.fill: parent
        anchors.margins: 1
        topMargin: 4
        bottomMargin: 4
        leftMargin: 4
        rightMargin: 4
        spacing: 1
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.choices
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        delegate: Rectangle {
            id: row

            required property int index
            required property string label
            required property string symbol
            required property bool selected
            required property bool highlighted

            width: rows.width - rows.leftMargin - rows.rightMargin
            implicitHeight: Math.max(checkmark.height, text.implicitHeight) + 12
            height: implicitHeight
            color: highlighted ? Qt.rgba(root.colors.ink.r, root.colors.ink.g, root.colors.ink.b, 0.12) : "transparent"
            Accessible.role: Accessible.ListItem
            Accessible.name: label
            Accessible.selected: selected

            Row {
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                Item {
                    id: checkmark
                    anchors.verticalCenter: parent.verticalCenter
                    width: 12
                    height: 12

                    DeckIcon {
                        anchors.centerIn: parent
                        width: 10
                        height: 10
                        name: "checkmark"
                        color: root.colors.ink
                        opacity: row.selected ? 1 : 0
                    }
                }

                Item {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.symbol !== ""
                    width: 15
                    height: 15

                    DeckIcon {
                        anchors.centerIn: parent
                        width: 11
                        height: 11
                        name: row.symbol
                        color: root.colors.ink
                    }
                }

                Text {
                    id: text
                    anchors.verticalCenter: parent.verticalCenter
                    width: row.width - 10 - 10 - 12 - 8 - (row.symbol !== "" ? 15 + 8 : 0)
                    text: row.label
                    textFormat: Text.PlainText
                    font: row.selected ? Deck.bodyMedium : Deck.body
                    color: root.colors.ink
                    wrapMode: Text.Wrap
                }
            }

            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                onEntered: root.choices.highlighted = row.index
                onClicked: root.choices.chooseAt(row.index)
            }
        }
    }

    Connections {
        target: root.choices
        function onHighlightShown(index) {
            rows.positionViewAtIndex(index, ListView.Contain)
        }
    }
}
