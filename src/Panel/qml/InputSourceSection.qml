import QtQuick
import Deck

// A display's input block in the Settings window: the input menu (or "Asking the monitor…" until the
// inputs were read), where the list came from with "Ask Again", the command set where it matters, the
// switch that puts the input into the panel, and a word of warning. It draws what it is given and
// reports what the user does.
Column {
    id: root

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    property bool asking: true
    property string title: ""
    property var choices: []
    property int selection: 0xFFFF
    property string listNote: ""
    property bool commandsShown: false
    property var commandChoices: []
    property int commandSelection: 0
    property bool showInMenu: false
    property string askingText: "Asking the monitor…"
    property string showInMenuTitle: "Show its source in the panel"
    property string note: ""

    signal picked(int value)
    signal askAgain()
    signal commandPicked(int value)
    signal showInMenuToggled(bool on)

    width: parent ? parent.width : implicitWidth
    spacing: 8

    FieldRow {
        dark: root.dark
        label: "Source"

        Item {
            width: 240
            height: root.asking ? asking.implicitHeight : menu.implicitHeight

            InputSourceMenu {
                id: menu
                objectName: "inputMenu"
                width: 240
                visible: !root.asking
                dark: root.dark
                title: root.title
                choices: root.choices
                selection: root.selection
                onPicked: value => root.picked(value)
            }

            Text {
                id: asking
                width: 240
                visible: root.asking
                text: root.askingText
                textFormat: Text.PlainText
                font: Deck.body
                color: root.colors.muted
                elide: Text.ElideRight
            }
        }
    }

    Item {
        visible: !root.asking
        width: parent.width
        height: Math.max(listText.implicitHeight, askButton.implicitHeight)

        Text {
            id: listText
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 10 - askButton.width
            text: root.listNote
            textFormat: Text.PlainText
            font: Deck.caption
            color: root.colors.muted
            wrapMode: Text.Wrap
        }

        VanesButton {
            id: askButton
            objectName: "askAgain"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            dark: root.dark
            kind: "secondary"
            text: "Ask Again"
            onClicked: root.askAgain()
        }
    }

    FieldRow {
        visible: root.commandsShown
        dark: root.dark
        label: "Commands"

        InputSourceMenu {
            width: 240
            dark: root.dark
            title: "Input commands"
            choices: root.commandChoices
            selection: root.commandSelection
            onPicked: value => root.commandPicked(value)
        }
    }

    VanesCheckbox {
        width: parent.width
        text: root.showInMenuTitle
        checked: root.showInMenu
        nextCheckState: function() { return checkState }
        onClicked: root.showInMenuToggled(!root.showInMenu)
    }

    Note {
        dark: root.dark
        text: root.note
    }
}
