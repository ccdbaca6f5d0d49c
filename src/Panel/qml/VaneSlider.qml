import QtQuick
import Deck

// One level: symbol, label, a flat track with a square thumb and five ticks, and the read-out. The
// state (the level under the pointer, the read-out) is the given drag object's; every level the user
// sets is reported at once through levelSet, none when the drag ends.
Item {
    id: slider

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    property string symbol: ""
    property string label: ""
    // A number from 0 to 1, or undefined when the level is not known.
    property var value: undefined
    // The levels set here are still being written; the last one set is shown meanwhile.
    property bool pending: false
    property color tint: colors.ink
    property string accessibilityName: ""
    // The symbol as a button of its own (the sound rows mute with it); it stays clickable when the
    // slider is off.
    property bool symbolAction: false
    property string symbolActionLabel: "Mute"
    // The LevelSliderDrag behind this slider.
    property QtObject drag: null
    // When false the row is drawn dimmed and cannot be dragged; the symbol's button still works. (A
    // disabled item takes no clicks at all, so the row keeps enabled and reads this.)
    property bool active: true
    readonly property bool on: active && enabled
    readonly property var shown: drag ? drag.shown : undefined
    readonly property bool known: shown !== undefined && shown !== null
    // The pointer is down on the track.
    readonly property bool pressed: trackArea.pressed

    signal levelSet(real level)
    signal symbolClicked()

    implicitWidth: 280
    implicitHeight: 24
    activeFocusOnTab: true
    Accessible.role: Accessible.Slider
    Accessible.name: accessibilityName !== "" ? accessibilityName : label
    Accessible.description: drag ? drag.spoken : ""
    Keys.onLeftPressed: if (drag && on) drag.step(-1)
    Keys.onRightPressed: if (drag && on) drag.step(1)
    Keys.onDownPressed: if (drag && on) drag.step(-1)
    Keys.onUpPressed: if (drag && on) drag.step(1)

    function pass() {
        if (drag) {
            drag.value = value
            drag.pending = pending
        }
    }
    onValueChanged: pass()
    onPendingChanged: pass()
    onDragChanged: pass()
    Component.onCompleted: pass()

    Connections {
        target: slider.drag
        function onChanged(level) {
            slider.levelSet(level)
        }
    }

    PanelSymbol {
        id: symbolItem
        width: 14
        anchors.verticalCenter: parent.verticalCenter
        symbol: slider.symbol
        size: 11
        color: slider.symbolAction && slider.on ? slider.colors.ink : slider.colors.muted

        MouseArea {
            anchors.centerIn: parent
            width: 14
            height: 18
            visible: slider.symbolAction
            enabled: slider.symbolAction
            cursorShape: Qt.PointingHandCursor
            onClicked: slider.symbolClicked()
            Accessible.role: Accessible.Button
            Accessible.name: slider.symbolActionLabel
            Accessible.onPressAction: slider.symbolClicked()
        }
    }

    Text {
        id: labelText
        x: 14 + 7
        width: 64
        anchors.verticalCenter: parent.verticalCenter
        text: slider.label
        textFormat: Text.PlainText
        font: Deck.caption
        color: slider.on ? slider.colors.ink : slider.colors.muted
        elide: Text.ElideNone
        clip: true
    }

    Item {
        id: track
        objectName: "track"
        x: labelText.x + 64 + 7
        width: Math.max(0, plate.x - 7 - x)
        height: 24
        anchors.verticalCenter: parent.verticalCenter

        Binding {
            target: slider.drag
            when: slider.drag !== null
            property: "trackWidth"
            value: track.width
        }

        // The band that holds the bar, the fill and the thumb.
        Item {
            id: band
            width: parent.width
            height: 18

            Rectangle {
                y: 5
                width: parent.width
                height: 8
                color: slider.colors.well
                border.width: 1
                border.color: Qt.rgba(slider.colors.ink.r, slider.colors.ink.g, slider.colors.ink.b, 0.55)
            }

            Rectangle {
                objectName: "fill"
                y: 5
                visible: slider.known
                width: slider.known ? slider.drag.fillWidth : 0
                height: 8
                color: slider.on ? slider.tint : Qt.rgba(slider.colors.muted.r, slider.colors.muted.g, slider.colors.muted.b, 0.35)
            }

            Rectangle {
                objectName: "thumb"
                visible: slider.known
                x: slider.known ? slider.drag.thumbOffset : 0
                width: 9
                height: 18
                color: slider.on ? slider.colors.ink : slider.colors.muted
                border.width: 1
                border.color: slider.colors.sheet
            }
        }

        Repeater {
            model: [0, 0.25, 0.5, 0.75, 1]

            Rectangle {
                required property real modelData
                x: (track.width - 9) * modelData + 4.5 - 0.5
                y: 21
                width: 1
                height: 3
                color: Qt.rgba(slider.colors.ink.r, slider.colors.ink.g, slider.colors.ink.b, 0.33)
            }
        }

        MouseArea {
            id: trackArea
            anchors.fill: parent
            enabled: slider.on && slider.drag !== null
            preventStealing: true
            // The slider clicked is the one the arrow keys move next.
            onPressed: mouse => {
                slider.forceActiveFocus(Qt.MouseFocusReason)
                slider.drag.press(mouse.x, track.width)
            }
            onPositionChanged: mouse => {
                if (pressed)
                    slider.drag.move(mouse.x, track.width)
            }
            onReleased: slider.drag.release()
            onCanceled: slider.drag.release()
        }
    }

    FocusRing {
        dark: slider.dark
    }

    ScreenPlate {
        id: plate
        x: slider.width - width
        anchors.verticalCenter: parent.verticalCenter
        padding: 4

        Text {
            width: 22
            horizontalAlignment: Text.AlignRight
            text: slider.drag ? slider.drag.readout : "--"
            textFormat: Text.PlainText
            font: Deck.monoSmall
            color: slider.on ? Deck.live : Deck.liveDim
        }
    }
}
