import QtQuick
import Deck

// The rule between a card's sections.
Item {
    id: root

    property bool dark: Deck.dark

    width: parent ? parent.width : implicitWidth
    implicitHeight: 3

    Rectangle {
        y: 1
        width: root.width
        height: 1
        color: Deck.paletteFor(root.dark).hairline
    }
}
