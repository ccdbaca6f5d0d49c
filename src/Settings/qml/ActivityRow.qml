import QtQuick
import Deck

// One line of the Activity Log: the kind's symbol, the headline with the detail under it, and the time.
// Its place and height are the ones its list gives it, so that the list can place rows it has not
// made.
Item {
    id: root

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    // The row's roles in its list.
    required property string symbol
    required property string headline
    required property string detail
    required property string when
    required property real rowTop
    // No rule above the first row.
    required property bool first
    property real ruleHeight: 0
    property real rowHeight: 0
    property real detailHeight: 0

    y: rowTop
    height: rowHeight + (detail !== "" ? detailHeight : 0)

    CardRule {
        y: -root.ruleHeight + (root.ruleHeight - height) / 2
        width: root.width
        visible: !root.first
        dark: root.dark
    }

    DeckIcon {
        id: icon
        x: 0
        y: 2 + (headlineText.height - 11) / 2
        width: 16
        height: 11
        name: root.symbol
        color: root.colors.muted
        Accessible.ignored: true
    }

    Text {
        id: headlineText
        x: 26
        y: 2
        width: Math.max(0, root.width - x - 8 - whenText.width)
        text: root.headline
        textFormat: Text.PlainText
        font: Deck.body
        color: root.colors.ink
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    Text {
        x: headlineText.x
        y: headlineText.y + headlineText.height + 1
        width: headlineText.width
        visible: root.detail !== ""
        text: root.detail
        textFormat: Text.PlainText
        font: Deck.caption
        color: root.colors.muted
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    Text {
        id: whenText
        anchors.right: parent.right
        anchors.baseline: headlineText.baseline
        text: root.when
        textFormat: Text.PlainText
        font: Deck.mono
        color: root.colors.muted
    }
}
