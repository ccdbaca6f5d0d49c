import QtQuick
import QtQuick.Controls.Basic
import Deck

// A pop-up menu over its C++ menu (VanesMenu): a button showing the current choice that opens the
// list under it. A single choice is plain text with an optional note and link, and never writes.
// Escape or a press outside closes the list without choosing.
Item {
    id: root

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    required property QtObject menu
    property string onlyChoiceNote: ""
    property string onlyChoiceLink: ""

    signal linkActivated()

    // The menu's state, empty until the menu is handed over.
    readonly property bool onlyChoice: menu ? menu.onlyChoice : false
    readonly property string currentLabel: menu ? menu.currentLabel : ""
    readonly property string currentSymbol: menu ? menu.currentSymbol : ""

    implicitWidth: 170
    implicitHeight: root.onlyChoice ? only.implicitHeight : face.implicitHeight
    Accessible.role: root.onlyChoice ? Accessible.StaticText : Accessible.ComboBox
    Accessible.name: menu ? menu.title : ""
    Accessible.description: root.currentLabel

    VanesChoiceLabel {
        id: face
        visible: !root.onlyChoice
        width: root.width
        height: implicitHeight
        dark: root.dark
        symbol: root.currentSymbol
        text: root.currentLabel
        chevron: true
        activeFocusOnTab: true
        Keys.onSpacePressed: root.menu.click()
        Keys.onReturnPressed: root.menu.click()

        MouseArea {
            anchors.fill: parent
            enabled: root.enabled
            onClicked: root.menu.click()
        }

        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            visible: face.activeFocus
            color: "transparent"
            border.width: 1
            border.color: root.colors.ink
        }
    }

    Column {
        id: only
        visible: root.onlyChoice
        width: root.width
        spacing: 5

        VanesChoiceLabel {
            width: root.width
            height: implicitHeight
            dark: root.dark
            symbol: root.currentSymbol
            text: root.currentLabel
            chevron: false
        }

        Text {
            width: root.width
            visible: root.onlyChoiceNote !== ""
            text: root.onlyChoiceNote
            textFormat: Text.PlainText
            font: Deck.caption
            color: root.colors.muted
            wrapMode: Text.Wrap
        }

        Item {
            visible: root.onlyChoiceLink !== ""
            width: link.implicitWidth
            height: link.implicitHeight

            Row {
                id: link
                spacing: 3

                Text {
                    id: linkText
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.onlyChoiceLink
                    textFormat: Text.PlainText
                    font: Deck.caption
                    color: root.colors.ink

                    Rectangle {
                        y: linkText.baselineOffset + 1.5
                        width: linkText.width
                        height: 1
                        color: root.colors.ink
                    }
                }

                DeckIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 9
                    height: 9
                    name: "chevron.right"
                    color: root.colors.ink
                }
            }

            MouseArea {
                anchors.fill: parent
                onClicked: root.linkActivated()
            }
        }
    }

    Popup {
        id: popup
        objectName: "choicesPopup"
        // Under the button; a press on the button itself is its click, which closes the list. The list
        // takes Escape itself.
        y: face.height + 4
        width: Math.max(root.width, 220)
        height: list.implicitHeight
        padding: 0
        // A list wider than the button stays inside the window.
        margins: 8
        focus: true
        closePolicy: Popup.CloseOnPressOutsideParent
        background: null
        onOpened: {
            list.forceActiveFocus()
            list.showHighlighted()
        }
        onClosed: root.menu.dismiss()

        contentItem: VanesChoices {
            id: list
            dark: root.dark
            choices: root.menu ? root.menu.list : null
            focus: true
            onDismissed: root.menu.dismiss()
        }
    }

    Connections {
        target: root.menu
        function onPresentedChanged() {
            if (root.menu.presented)
                popup.open()
            else
                popup.close()
        }
    }
}
