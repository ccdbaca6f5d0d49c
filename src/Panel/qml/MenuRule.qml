import QtQuick
import Deck

// A hairline between groups, as wide as it is given.
Rectangle {
    property bool dark: Deck.dark

    implicitHeight: 1
    height: 1
    color: Deck.paletteFor(dark).hairline
}
