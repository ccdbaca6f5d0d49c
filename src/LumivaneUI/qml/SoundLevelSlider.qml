import QtQuick
import Deck

// The level slider under a sound device or a monitor's speakers: a symbol that may mute, the label, the
// track with its thumb and ticks, and the read-out.
Item {
    id: root

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    // The view model, for the slider's arithmetic.
    required property QtObject sound
    // What the slider shows (SoundSlider).
    required property var slider
    property bool on: true
    // The level being dragged; NaN when none.
    property real live: NaN
    readonly property bool hasShown: !isNaN(live) || slider.hasValue
    readonly property real shown: !isNaN(live) ? live : slider.value
    readonly property color tint: slider.accentTint ? Deck.six.volume
                                                    : Qt.rgba(colors.muted.r, colors.muted.g, colors.muted.b, 0.55)

    signal moved(real value)
    signal symbolClicked()

    implicitWidth: 260
    implicitHeight: 24
    width: parent ? parent.width : implicitWidth

    Row {
        anchors.fill: parent
        spacing: 7

        Item {
            id: symbolBox
            width: 14
            height: 18
            anchors.verticalCenter: parent.verticalCenter

            DeckIcon {
                anchors.centerIn: parent
                width: 11
                height: 11
                name: root.slider.symbol
                color: root.slider.hasSymbolAction && root.on ? root.colors.ink : root.colors.muted
            }

            MouseArea {
                anchors.fill: parent
                enabled: root.slider.hasSymbolAction
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: root.symbolClicked()
            }

            Accessible.role: root.slider.hasSymbolAction ? Accessible.Button : Accessible.Graphic
            Accessible.name: root.slider.symbolActionLabel
            Accessible.onPressAction: if (root.slider.hasSymbolAction) root.symbolClicked()
        }

        Text {
            width: 64
            anchors.verticalCenter: parent.verticalCenter
            text: root.slider.label
            font: Deck.caption
            color: root.on ? root.colors.ink : root.colors.muted
            elide: Text.ElideRight
        }

        Item {
            id: track
            width: parent.width - symbolBox.width - 64 - readout.width - 3 * parent.spacing
            height: 24
            anchors.verticalCenter: parent.verticalCenter

            Rectangle {
                y: 5
                width: track.width
                height: 8
                color: root.colors.well
                border.width: 1
                border.color: Qt.rgba(root.colors.ink.r, root.colors.ink.g, root.colors.ink.b, 0.55)
            }

            Rectangle {
                visible: root.hasShown
                y: 5
                width: Math.max(0, track.width * root.shown)
                height: 8
                color: root.on ? root.tint : Qt.rgba(root.colors.muted.r, root.colors.muted.g, root.colors.muted.b, 0.35)
            }

            Rectangle {
                visible: root.hasShown
                x: (track.width - 9) * root.shown
                width: 9
                height: 18
                color: root.on ? root.colors.ink : root.colors.muted
                border.width: 1
                border.color: root.colors.sheet
            }

            Repeater {
                model: [0, 0.25, 0.5, 0.75, 1]
                Rectangle {
                    required property real modelData
                    x: (track.width - 9) * modelData + 4.5 - 0.5
                    y: 21
                    width: 1
                    height: 3
                    color: Qt.rgba(root.colors.ink.r, root.colors.ink.g, root.colors.ink.b, 0.33)
                }
            }

            MouseArea {
                anchors.fill: parent
                enabled: root.on
                preventStealing: true
                function follow(x) {
                    root.live = root.sound.sliderFraction(x, track.width)
                    root.moved(root.live)
                }
                onPressed: (mouse) => follow(mouse.x)
                onPositionChanged: (mouse) => { if (pressed) follow(mouse.x) }
                onReleased: root.live = NaN
                onCanceled: root.live = NaN
            }

            Accessible.role: Accessible.Slider
            Accessible.name: root.slider.accessibilityName !== "" ? root.slider.accessibilityName : root.slider.label
            Accessible.description: root.sound.sliderSpoken(root.hasShown, root.shown)
        }

        ScreenPlate {
            id: readout
            anchors.verticalCenter: parent.verticalCenter
            padding: 4

            Text {
                width: 22
                text: root.sound.sliderReadout(root.hasShown, root.shown)
                font: Deck.monoSmall
                color: root.on ? Deck.live : Deck.liveDim
                horizontalAlignment: Text.AlignRight
            }
        }
    }
}
