import QtQuick
import Deck

// The walkthrough's button row: Back on the left where there is a page before, the other two on the
// right; every button as wide as the widest.
Rectangle {
    id: footer

    required property QtObject view
    readonly property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    readonly property var buttons: view.footerButtons

    height: right.height + 28
    color: colors.bezel

    Rectangle {
        width: parent.width
        height: 1.5
        color: footer.colors.ink
    }

    EqualWidthGroup { id: footerWidth }

    // Every label of every page is measured from the start, so that the buttons keep one width
    // wherever the walkthrough goes.
    Repeater {
        model: footer.view.footerLabels
        delegate: VanesButton {
            required property string modelData
            visible: false
            text: modelData
            equalWidth: footerWidth
        }
    }

    Row {
        x: 26
        anchors.verticalCenter: parent.verticalCenter
        Repeater {
            model: footer.buttons.filter(button => button.action === 0)
            delegate: VanesButton {
                required property var modelData
                objectName: "footer-" + modelData.label
                text: modelData.label
                kind: modelData.kind
                equalWidth: footerWidth
                onClicked: footer.view.press(modelData.action)
            }
        }
    }

    Row {
        id: right
        anchors.right: parent.right
        anchors.rightMargin: 26
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Repeater {
            model: footer.buttons.filter(button => button.action !== 0)
            delegate: VanesButton {
                required property var modelData
                objectName: "footer-" + modelData.label
                text: modelData.label
                kind: modelData.kind
                equalWidth: footerWidth
                onClicked: footer.view.press(modelData.action)
            }
        }
    }
}
