import QtQuick
import QtQuick.Templates as T
import Deck

// A single-line text field: a flat well with a thin ink outline. Give it a width to fix it; without
// one it takes what its container gives it.
T.TextField {
    id: control

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    property bool mono: false

    implicitWidth: Math.max(120, placeholder.implicitWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(contentHeight, placeholder.implicitHeight) + topPadding + bottomPadding
    leftPadding: 9
    rightPadding: 9
    topPadding: 6
    bottomPadding: 6
    font: mono ? Deck.mono : Deck.body
    color: colors.ink
    placeholderTextColor: colors.placeholder
    selectionColor: colors.ink
    selectedTextColor: colors.sheet
    selectByMouse: true
    verticalAlignment: TextInput.AlignVCenter
    Accessible.name: placeholderText

    Text {
        id: placeholder
        x: control.leftPadding
        y: control.topPadding
        width: control.width - control.leftPadding - control.rightPadding
        height: control.height - control.topPadding - control.bottomPadding
        text: control.placeholderText
        textFormat: Text.PlainText
        font: control.font
        color: control.placeholderTextColor
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        visible: !control.length && !control.preeditText
    }

    background: Rectangle {
        color: control.colors.well
        border.width: control.activeFocus ? 2 : 1
        border.color: control.activeFocus ? control.colors.ink
                                          : Qt.rgba(control.colors.ink.r, control.colors.ink.g, control.colors.ink.b, 0.55)
    }
}
