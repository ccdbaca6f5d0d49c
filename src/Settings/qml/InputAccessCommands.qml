import QtQuick
import Deck

// The commands that give input access by hand, with a Copy button that says when it copied. A press
// of a button that shows them while they already show selects them.
Column {
    id: root

    required property QtObject access
    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)

    spacing: 8

    Connections {
        target: root.access
        function onCommandsShown() {
            commandsText.forceActiveFocus()
            commandsText.selectAll()
        }
    }

    Text {
        width: parent.width
        text: "By hand, in a terminal:"
        textFormat: Text.PlainText
        font: Deck.bodyMedium
        color: root.colors.ink
    }
    Rectangle {
        width: parent.width
        height: commandsText.height + 16
        color: root.colors.well
        border.width: 1
        border.color: root.colors.hairline

        TextEdit {
            id: commandsText
            objectName: "commandsText"
            x: 8
            y: 8
            width: parent.width - 16
            text: root.access.commands
            font: Deck.monoSmall
            color: root.colors.ink
            selectionColor: Deck.liveDim
            selectedTextColor: root.colors.ink
            persistentSelection: true
            wrapMode: TextEdit.Wrap
            readOnly: true
            selectByMouse: true
        }
    }
    VanesButton {
        objectName: "copyCommandsButton"
        dark: root.dark
        text: root.access.commandsCopied ? "Copied" : "Copy"
        onClicked: root.access.copyCommands()
    }
}
