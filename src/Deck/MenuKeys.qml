import QtQuick
import Deck

// A key combination as a strip of key caps, or as plain muted text in the spaced style.
Row {
    id: root

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    property var keys: []
    readonly property bool spaced: Deck.spacedKeys

    spacing: 3
    baselineOffset: capsRepeater.count > 0 && capsRepeater.itemAt(0) ? capsRepeater.itemAt(0).baselineOffset : 0
    Accessible.role: Accessible.StaticText
    Accessible.name: keys.join(" ")

    Repeater {
        id: capsRepeater
        model: root.keys

        delegate: Item {
            id: key

            required property string modelData
            readonly property bool glyph: Deck.isKeyGlyph(modelData)
            // The cap's face: at least 18 square, then 4 to each side, 1 above and 2 below.
            readonly property real faceWidth: Math.max(18, capText.implicitWidth)
            readonly property real faceHeight: Math.max(18, capText.implicitHeight)

            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            implicitWidth: root.spaced ? plainText.implicitWidth : faceWidth + 8
            implicitHeight: root.spaced ? plainText.implicitHeight : faceHeight + 3
            baselineOffset: root.spaced ? plainText.baselineOffset : capText.y + capText.baselineOffset
            Accessible.ignored: true

            Rectangle {
                anchors.fill: parent
                visible: !root.spaced
                radius: 3
                color: root.colors.sheet
                border.width: 1
                border.color: Qt.rgba(root.colors.ink.r, root.colors.ink.g, root.colors.ink.b, 0.55)
            }

            Text {
                id: capText
                visible: !root.spaced
                x: 4 + (key.faceWidth - implicitWidth) / 2
                y: 1 + (key.faceHeight - implicitHeight) / 2
                text: key.modelData
                textFormat: Text.PlainText
                font: key.glyph ? Deck.font(15, Font.Medium) : Deck.font(13, Font.DemiBold, true)
                color: root.colors.ink
            }

            Text {
                id: plainText
                visible: root.spaced
                text: key.modelData
                textFormat: Text.PlainText
                font: Deck.font(11)
                color: root.colors.muted
            }
        }
    }
}
