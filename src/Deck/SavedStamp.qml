import QtQuick
import Deck

// "Saved", on the screen plate; fades in and out.
ScreenPlate {
    id: root

    property bool showing: false

    padding: 5
    baselineOffset: (padding - 2) + label.baselineOffset
    opacity: showing ? 1 : 0
    Behavior on opacity {
        NumberAnimation {
            duration: 160
            easing.type: Easing.OutCubic
        }
    }
    Accessible.role: Accessible.StaticText
    Accessible.name: label.text
    Accessible.ignored: !showing

    Text {
        id: label
        text: "Saved"
        textFormat: Text.PlainText
        font: Deck.capitals(Deck.kicker, 1.6)
        color: Deck.live
    }
}
