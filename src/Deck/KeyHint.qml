import QtQuick
import Deck

// A sentence of words and key caps that wraps like running text: a key group never splits, and
// punctuation right after it stays on its line. A part is a string of text or a list of keys.
WordFlow {
    id: root

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    property var parts: []
    readonly property var pieces: DeckRules.keyHintPieces(parts)

    width: parent ? parent.width : implicitWidth
    spacing: 5
    lineSpacing: 4
    Accessible.role: Accessible.StaticText
    Accessible.name: pieces.map(piece => piece.keys !== undefined ? piece.keys.join(" ") + piece.trailing : piece.word).join(" ")

    Repeater {
        model: root.pieces

        delegate: Item {
            id: piece

            required property var modelData
            readonly property bool isKeys: modelData.keys !== undefined

            implicitWidth: isKeys ? keyRow.implicitWidth : word.implicitWidth
            implicitHeight: isKeys ? keyRow.implicitHeight : word.implicitHeight
            Accessible.ignored: true

            Text {
                id: word
                visible: !piece.isKeys
                text: piece.isKeys ? "" : piece.modelData.word
                textFormat: Text.PlainText
                font: Deck.caption
                color: root.colors.muted
            }

            // The caps and the punctuation after them share the last text baseline.
            Item {
                id: keyRow
                visible: piece.isKeys
                readonly property real lastBaseline: Math.max(caps.baselineOffset, trailing.visible ? trailing.baselineOffset : 0)
                implicitWidth: caps.implicitWidth + (trailing.visible ? 1 + trailing.implicitWidth : 0)
                implicitHeight: Math.max(caps.y + caps.implicitHeight, trailing.visible ? trailing.y + trailing.implicitHeight : 0)

                MenuKeys {
                    id: caps
                    y: keyRow.lastBaseline - baselineOffset
                    dark: root.dark
                    keys: piece.isKeys ? piece.modelData.keys : []
                }

                Text {
                    id: trailing
                    x: caps.implicitWidth + 1
                    y: keyRow.lastBaseline - baselineOffset
                    visible: piece.isKeys && piece.modelData.trailing !== ""
                    text: piece.isKeys ? piece.modelData.trailing : ""
                    textFormat: Text.PlainText
                    font: Deck.caption
                    color: root.colors.muted
                }
            }
        }
    }
}
