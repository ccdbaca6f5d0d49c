import QtQuick
import Deck

// A thin ring just outside an item (its parent or a sibling) while that item has the keyboard's focus.
Rectangle {
    property bool dark: Deck.dark
    property real gap: 2
    property Item target: parent

    anchors.fill: target
    anchors.margins: -gap
    visible: target !== null && target.activeFocus
    color: "transparent"
    border.width: 1
    border.color: Deck.paletteFor(dark).ink
    Accessible.ignored: true
}
