import QtQuick
import Deck

// One sound output or input: clicking its line makes it the one in use; under it, its slider, and under
// the output in use, the programs still sounding elsewhere.
Column {
    id: root

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    required property QtObject sound
    // One entry of the view model's device lists: { id, isOutput, row, notes }.
    required property var entry
    readonly property var row: entry.row

    width: parent ? parent.width : 300
    spacing: 6

    Item {
        id: line
        width: root.width
        height: lineRow.implicitHeight + 4

        Row {
            id: lineRow
            y: 2
            width: parent.width
            spacing: 7

            DeckIcon {
                objectName: "activeMark"
                y: (nameMetrics.height - 11) / 2
                width: 14
                height: 11
                name: root.row.activeMark
                color: root.row.active ? Deck.six.volume : root.colors.muted
            }

            DeckIcon {
                y: (nameMetrics.height - 11) / 2
                width: 16
                height: 11
                name: root.row.symbol
                color: root.row.active ? root.colors.ink : root.colors.muted
            }

            // The name, with its aside in parentheses after it on the same line when both fit, else
            // under it.
            NameWithAside {
                id: names
                width: parent.width - 14 - 16 - 2 * parent.spacing
                dark: root.dark
                name: root.row.name
                font: nameMetrics.font
                color: root.row.active ? root.colors.ink : root.colors.muted
                aside: root.row.aside
            }
        }

        // The symbols sit level with the name's first line.
        FontMetrics {
            id: nameMetrics
            font: Deck.font(12, root.row.active ? Font.DemiBold : Font.Normal)
        }

        MouseArea {
            id: lineArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: root.row.makesActiveOnClick ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: if (root.row.makesActiveOnClick) root.sound.makeActive(root.entry.id, root.entry.isOutput)
        }

        DeckToolTip {
            text: root.row.tooltip
            delay: 600
            visible: lineArea.containsMouse && text !== ""
        }

        Accessible.role: Accessible.Button
        Accessible.name: root.row.name
        Accessible.checkable: true
        Accessible.checked: root.row.active
        Accessible.onPressAction: if (root.row.makesActiveOnClick) root.sound.makeActive(root.entry.id, root.entry.isOutput)
        activeFocusOnTab: true
        Keys.onReturnPressed: line.pick()
        Keys.onEnterPressed: line.pick()
        Keys.onSpacePressed: line.pick()

        function pick() {
            if (root.row.makesActiveOnClick)
                root.sound.makeActive(root.entry.id, root.entry.isOutput)
        }

        FocusRing {
            dark: root.dark
        }
    }

    // Indented to line up with the device names.
    Item {
        visible: root.row.showsSlider
        width: root.width
        height: levelSlider.implicitHeight

        SoundLevelSlider {
            id: levelSlider
            x: 21
            width: root.width - 21
            dark: root.dark
            sound: root.sound
            slider: root.row.slider
            onLevelSet: level => root.sound.setVolume(root.entry.id, root.entry.isOutput, level)
            onSymbolClicked: root.sound.toggleMute(root.entry.id, root.entry.isOutput)
        }
    }

    Repeater {
        model: root.row.showsStrayNotes ? root.entry.notes : []
        StrayNote {
            required property var modelData
            width: root.width
            dark: root.dark
            sound: root.sound
            strayID: modelData.id
            note: modelData.note
        }
    }
}
