import QtQuick
import QtQuick.Templates as T
import Deck

// A row of mutually exclusive segments. `options` is a list of { title, value }; a click sets
// `selection` to the segment's value (also when it is already chosen) and reports it by `activated`.
Rectangle {
    id: root

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    property string name: ""
    property var selection
    property var options: []
    readonly property var selectedFlags: options.map(option => option.value === selection)

    signal activated(var value)

    // Each title's width in the bolder of its two weights, so that choosing a segment moves nothing.
    // Measured from the options rather than summed over the segments, which an asynchronous load makes
    // one by one over several frames.
    readonly property var titleWidths: options.map(option => Math.ceil(Math.max(
        regularTitle.advanceWidth(option.title), selectedTitle.advanceWidth(option.title))))
    // The segments' and dividers' own widths.
    readonly property real naturalWidth: titleWidths.reduce((total, width) => total + width + 20, 0)
        + Math.max(0, titleWidths.length - 1)

    implicitWidth: naturalWidth + 4
    implicitHeight: segments.implicitHeight + 4
    color: colors.well
    border.width: 1
    border.color: Qt.rgba(colors.ink.r, colors.ink.g, colors.ink.b, 0.55)
    Accessible.role: Accessible.Grouping
    Accessible.name: name

    FontMetrics {
        id: regularTitle
        font: Deck.font(12, Font.Normal)
    }

    FontMetrics {
        id: selectedTitle
        font: Deck.font(12, Font.DemiBold)
    }

    Row {
        id: segments

        // The room a wider control has beyond the segments' own widths, shared out equally.
        readonly property real extra: root.titleWidths.length > 0
            ? Math.max(0, root.width - 4 - root.naturalWidth) / root.titleWidths.length : 0

        x: 2 + Math.max(0, (root.width - 4 - width) / 2)
        y: 2

        Repeater {
            id: repeater
            model: root.options.length

            delegate: Row {
                id: slot

                required property int index
                readonly property var option: root.options[index]
                readonly property bool selected: root.selectedFlags[index] === true

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: slot.index > 0
                    width: 1
                    height: 14
                    color: root.colors.ink
                    opacity: DeckRules.segmentDividerShows(slot.index, root.selectedFlags) ? 0.45 : 0
                }

                T.AbstractButton {
                    id: segment

                    implicitWidth: (root.titleWidths[slot.index] || 0) + 20 + segments.extra
                    implicitHeight: title.implicitHeight + 10
                    focusPolicy: Qt.StrongFocus
                    text: slot.option.title
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.checkable: true
                    Accessible.checked: slot.selected
                    Accessible.selected: slot.selected
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    onClicked: {
                        root.selection = slot.option.value
                        root.activated(slot.option.value)
                    }

                    contentItem: Text {
                        id: title
                        text: segment.text
                        textFormat: Text.PlainText
                        font: Deck.font(12, slot.selected ? Font.DemiBold : Font.Normal)
                        color: slot.selected ? root.colors.sheet : root.enabled ? root.colors.ink : root.colors.muted
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        maximumLineCount: 1
                    }

                    background: Rectangle {
                        color: slot.selected ? root.colors.ink : "transparent"

                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: 1
                            visible: segment.visualFocus
                            color: "transparent"
                            border.width: 1
                            border.color: slot.selected ? root.colors.sheet : root.colors.ink
                        }
                    }
                }
            }
        }
    }
}
