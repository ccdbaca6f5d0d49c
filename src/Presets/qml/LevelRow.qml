import QtQuick
import QtQuick.Controls.Basic
import Deck
import Lumivane.Panel

// One level a preset may set: a box that says whether it sets it, and the slider for the value. An
// unticked row shows its slider dimmed at the level it would start from.
Item {
    id: root

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    required property QtObject editor
    // The display's key; empty for the output in use.
    property string key: ""
    property string level: "brightness"
    property string label: ""
    property string symbol: ""
    property color tint: colors.ink
    // Where a ticked row starts; undefined when nothing is known.
    property var current: undefined

    // Read again whenever the draft changes.
    readonly property var value: editor ? (editor.revision, key === "" ? editor.outputValue : editor.levelValue(key, level)) : undefined
    readonly property bool ticked: value !== undefined && value !== null
    readonly property string lower: label.toLowerCase()

    width: parent ? parent.width : implicitWidth
    implicitWidth: 16 + 10 + 280
    implicitHeight: Math.max(box.implicitHeight, slider.implicitHeight)

    function setTicked(on) {
        if (key === "")
            editor.tickOutput(on)
        else
            editor.tick(key, level, on)
    }

    VanesCheckbox {
        id: box
        objectName: "levelBox-" + root.level
        anchors.verticalCenter: parent.verticalCenter
        dark: root.dark
        spacing: 0
        text: ""
        checked: root.ticked
        Accessible.name: "Set " + root.lower
        onToggled: {
            root.setTicked(checked)
            checked = Qt.binding(() => root.ticked)
        }

        ToolTip.delay: 600
        ToolTip.visible: boxHover.hovered
        ToolTip.text: root.ticked ? "Untick to leave " + root.lower + " as it is" : "Tick to set " + root.lower
        HoverHandler {
            id: boxHover
        }
    }

    VaneSlider {
        id: slider
        objectName: "levelSlider-" + root.level
        x: box.width + 10
        width: root.width - x
        anchors.verticalCenter: parent.verticalCenter
        dark: root.dark
        symbol: root.symbol
        label: root.label
        tint: root.tint
        value: root.ticked ? root.value : (root.current !== undefined && root.current !== null ? root.current : 0.5)
        active: root.ticked
        drag: root.editor ? root.editor.newSliderDrag() : null
        onLevelSet: level => {
            if (!root.ticked)
                return
            if (root.key === "")
                root.editor.setOutputVolume(level)
            else
                root.editor.setLevel(root.key, root.level, level)
        }

        ToolTip.delay: 600
        ToolTip.visible: sliderHover.hovered && !root.ticked
        ToolTip.text: "Left as it is. Tick the box to set it."
        HoverHandler {
            id: sliderHover
        }
    }
}
