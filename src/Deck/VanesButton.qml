import QtQuick
import QtQuick.Templates as T
import Deck

// The standard push button: small tracked capitals in a square outline; "primary" filled in the colour
// that stands out most from the card, "danger" in the warning colour. Pressing dims it.
T.Button {
    id: control

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    // "primary", "secondary" or "danger".
    property string kind: "secondary"
    // Buttons of one row or footer can share a width.
    property EqualWidthGroup equalWidth: null
    readonly property color tone: kind === "danger" ? colors.warn : colors.ink
    readonly property bool filled: enabled && kind === "primary"

    implicitWidth: Math.max(label.implicitWidth, equalWidth ? equalWidth.width : 0) + leftPadding + rightPadding
    implicitHeight: label.implicitHeight + topPadding + bottomPadding
    leftPadding: 12
    rightPadding: 12
    topPadding: 6
    bottomPadding: 6
    font: Deck.capitals(Deck.kicker, 1.2)
    opacity: pressed ? 0.72 : 1
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    Component.onCompleted: if (equalWidth) equalWidth.offer(label.implicitWidth)
    Connections {
        target: label
        function onImplicitWidthChanged() {
            if (control.equalWidth)
                control.equalWidth.offer(label.implicitWidth)
        }
    }

    contentItem: Text {
        id: label
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: !control.enabled ? control.colors.muted : control.kind === "primary" ? control.colors.onPrimary : control.tone
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideNone
    }

    background: Rectangle {
        color: control.filled ? control.colors.primary : "transparent"
        border.width: 1.5
        border.color: !control.enabled ? Qt.rgba(control.colors.muted.r, control.colors.muted.g, control.colors.muted.b, 0.6)
                                       : control.kind === "primary" ? control.colors.primary : control.tone

        // Keyboard focus: a thin ring just outside the outline.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            visible: control.visualFocus
            color: "transparent"
            border.width: 1
            border.color: control.colors.ink
        }
    }
}
