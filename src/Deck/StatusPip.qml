import QtQuick
import Deck

// A small square that is filled when on and an outline when off.
Rectangle {
    id: root

    property bool dark: Deck.dark
    property bool on: false
    property bool onScreen: false
    readonly property color tone: onScreen ? Deck.live : Deck.paletteFor(dark).ink

    implicitWidth: 7
    implicitHeight: 7
    color: on ? tone : "transparent"
    border.width: 1
    border.color: Qt.rgba(tone.r, tone.g, tone.b, on ? 1 : 0.6)
    Accessible.ignored: true
}
