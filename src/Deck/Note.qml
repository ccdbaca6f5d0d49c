import QtQuick
import Deck

// An explanatory line under a control; a warning differs by weight and colour.
Text {
    id: root

    property bool dark: Deck.dark
    // "quiet" or "warn".
    property string tone: "quiet"
    readonly property var colors: Deck.paletteFor(dark)

    width: parent ? parent.width : implicitWidth
    font: tone === "warn" ? Deck.font(11.5, Font.DemiBold) : Deck.caption
    color: tone === "warn" ? colors.warn : colors.muted
    wrapMode: Text.Wrap
    textFormat: Text.PlainText
}
