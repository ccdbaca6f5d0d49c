import QtQuick
import Deck

// A horizontal slider for a number in [from, to]: a flat bar, the filled part up to the value and a
// narrow square thumb. Dragging and every step write `value` and report it by `moved`.
Item {
    id: root

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    property string name: ""
    property real value: 0
    property real from: 0
    property real to: 1
    // One accessibility step; 0 or less: a twentieth of the range.
    property real step: 0
    readonly property real fraction: DeckRules.sliderFraction(value, from, to)
    readonly property color fill: enabled ? colors.ink : colors.muted

    // The pointer is down on it.
    readonly property bool pressed: pointer.pressed

    signal moved(real value)

    function setValue(newValue) {
        value = newValue
        moved(newValue)
    }
    function increase() {
        setValue(DeckRules.sliderIncrement(value, from, to, step))
    }
    function decrease() {
        setValue(DeckRules.sliderDecrement(value, from, to, step))
    }

    implicitWidth: 160
    implicitHeight: 24
    height: 24
    // Labels beside it line up with the bar's middle.
    baselineOffset: 16
    activeFocusOnTab: true
    Keys.onLeftPressed: decrease()
    Keys.onDownPressed: decrease()
    Keys.onRightPressed: increase()
    Keys.onUpPressed: increase()

    // What assistive technologies are given: one slider element whose value is the whole percentage.
    Item {
        id: access
        anchors.fill: parent
        readonly property int value: DeckRules.sliderPercent(root.fraction)
        readonly property int from: 0
        readonly property int to: 100
        readonly property int minimumValue: 0
        readonly property int maximumValue: 100
        readonly property real stepSize: root.to > root.from ? 100 * (root.step > 0 ? root.step : (root.to - root.from) / 20) / (root.to - root.from) : 0
        Accessible.role: Accessible.Slider
        Accessible.name: root.name
        Accessible.description: DeckRules.sliderSpokenValue(root.fraction)
        Accessible.focusable: true
        Accessible.focused: root.activeFocus
        Accessible.onIncreaseAction: root.increase()
        Accessible.onDecreaseAction: root.decrease()
    }

    Item {
        id: track
        anchors.verticalCenter: parent.verticalCenter
        width: root.width
        height: 18

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: track.width
            height: 8
            color: root.colors.well
            border.width: 1
            border.color: Qt.rgba(root.colors.ink.r, root.colors.ink.g, root.colors.ink.b, 0.55)
        }

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, root.fraction * track.width)
            height: 8
            color: root.fill
        }

        Rectangle {
            x: DeckRules.sliderThumbOffset(root.fraction, track.width)
            width: 9
            height: 18
            color: root.fill
            border.width: 1
            border.color: root.colors.sheet
        }
    }

    // Keyboard focus: a thin ring around the whole slider.
    Rectangle {
        anchors.fill: parent
        anchors.margins: -2
        visible: root.activeFocus
        color: "transparent"
        border.width: 1
        border.color: root.colors.ink
    }

    MouseArea {
        id: pointer
        anchors.fill: parent
        enabled: root.enabled
        preventStealing: true
        onPressed: mouse => {
            root.forceActiveFocus(Qt.MouseFocusReason)
            root.setValue(DeckRules.sliderValueAt(mouse.x, root.width, root.from, root.to))
        }
        onPositionChanged: mouse => root.setValue(DeckRules.sliderValueAt(mouse.x, root.width, root.from, root.to))
    }
}
