import QtQuick
import Deck

// A labelled settings row: the label in a fixed column at the left, the control at the right end,
// first text baselines aligned. With `stretch` the control takes the width the label leaves.
Item {
    id: root

    readonly property real labelWidth: 84
    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    property string label: ""
    property bool stretch: false
    default property alias control: slot.data
    readonly property Item controlItem: slot.children.length > 0 ? slot.children[0] : null
    // A control without text is aligned by its bottom edge.
    readonly property real controlBaseline: controlItem ? (controlItem.baselineOffset > 0 ? controlItem.baselineOffset : controlItem.height) : 0
    readonly property real firstBaseline: Math.max(labelText.baselineOffset, controlBaseline)

    width: parent ? parent.width : implicitWidth
    implicitWidth: labelWidth + 12 + 12 + (controlItem ? controlItem.implicitWidth : 0)
    implicitHeight: Math.max(labelText.y + labelText.height, slot.y + slot.height)
    baselineOffset: firstBaseline

    Text {
        id: labelText
        y: root.firstBaseline - baselineOffset
        width: root.labelWidth
        text: root.label
        textFormat: Text.PlainText
        font: Deck.capitals(Deck.kicker, 1.4)
        color: root.colors.muted
        wrapMode: Text.Wrap
    }

    Item {
        id: slot
        anchors.right: parent.right
        y: root.firstBaseline - root.controlBaseline
        width: root.controlItem ? root.controlItem.width : 0
        height: root.controlItem ? root.controlItem.height : 0
    }

    Binding {
        target: root.controlItem
        property: "width"
        value: root.width - root.labelWidth - 24
        when: root.stretch && root.controlItem !== null
    }
}
