import QtQuick
import Deck

// A Settings pane's header: the small line above, the "Saved" stamp at its right end, the title and
// a bar under it.
Column {
    id: root

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    property string kicker: ""
    property string title: ""
    property bool saved: false

    width: parent ? parent.width : implicitWidth
    spacing: 8

    Item {
        id: kickerRow
        // First baselines aligned; a missing kicker keeps the row's height with a space.
        readonly property real firstBaseline: Math.max(kickerText.baselineOffset, stamp.baselineOffset)
        width: root.width
        implicitWidth: kickerText.implicitWidth + 16 + stamp.implicitWidth
        height: Math.max(kickerText.y + kickerText.height, stamp.y + stamp.height)

        Text {
            id: kickerText
            y: kickerRow.firstBaseline - baselineOffset
            width: Math.max(0, kickerRow.width - 16 - stamp.width)
            text: root.kicker === "" ? " " : root.kicker
            textFormat: Text.PlainText
            font: Deck.capitals(Deck.numeral, 1.2)
            color: root.colors.muted
            elide: Text.ElideRight
        }

        SavedStamp {
            id: stamp
            anchors.right: parent.right
            y: kickerRow.firstBaseline - baselineOffset
            showing: root.saved
        }
    }

    Text {
        width: root.width
        text: root.title
        textFormat: Text.PlainText
        font: Deck.paneTitle
        color: root.colors.ink
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
        Accessible.name: root.title
    }

    Rectangle {
        width: root.width
        height: 3
        color: root.colors.ink
    }
}
