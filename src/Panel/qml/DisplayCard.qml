import QtQuick
import Deck

// One display in the panel: its kind and name, then its level sliders and input row, or the note on
// why it cannot be set with a way out. What it shows is the card description it is given.
Item {
    id: root

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    // The panel's view model: slider states and where changes go.
    property QtObject panel: null
    // One entry of the view model's cards.
    property var card: ({})
    readonly property var sliders: card.sliders ? card.sliders : []
    readonly property bool stuck: card.body === "stuck"
    // The keyboard moving through the card's controls keeps its name in view in a scrolling list.
    readonly property bool headingStaysInView: true

    implicitWidth: 320
    implicitHeight: column.implicitHeight + 16

    Column {
        id: column
        x: 14
        y: 8
        width: root.width - 28
        spacing: 8

        Item {
            width: parent.width
            height: Math.max(kind.implicitHeight, name.implicitHeight)

            PanelSymbol {
                id: kind
                anchors.verticalCenter: parent.verticalCenter
                symbol: root.card.symbol || ""
                size: 11
                color: root.colors.muted
            }

            NameWithAside {
                id: name
                x: kind.width + 6
                width: parent.width - x
                anchors.verticalCenter: parent.verticalCenter
                dark: root.dark
                name: root.card.name || ""
                aside: root.card.aside || ""
                font: Deck.font(12, Font.DemiBold)
                color: root.card.nameMuted ? root.colors.muted : root.colors.ink
            }
        }

        Repeater {
            model: root.sliders.length

            VaneSlider {
                id: levelSlider
                required property int index
                readonly property var description: root.sliders[index] || ({})
                width: column.width
                dark: root.dark
                symbol: description.symbol || ""
                label: description.label || ""
                value: description.value
                pending: description.pending === true
                tint: description.tint === "contrast" ? Deck.six.contrast : Deck.six.brightness
                drag: root.panel ? root.panel.newSliderDrag() : null
                onLevelSet: level => {
                    if (root.panel)
                        root.panel.setLevel(root.card.key, description.level, level)
                }
            }
        }

        Loader {
            active: root.card.showsInputRow === true
            visible: active
            width: column.width
            sourceComponent: MenuInputRow {
                dark: root.dark
                loaded: root.card.inputLoaded === true
                title: root.card.inputTitle || ""
                choices: root.card.inputChoices || []
                selection: root.card.inputSelection === undefined ? 0xFFFF : root.card.inputSelection
                onPicked: value => {
                    if (root.panel)
                        root.panel.pickInput(root.card.key, value)
                }
                Component.onCompleted: if (root.panel) root.panel.loadInputs(root.card.key)
            }
        }

        Item {
            visible: root.stuck
            width: parent.width
            height: visible ? stuckText.implicitHeight : 0

            PanelSymbol {
                id: warning
                y: (stuckText.lineHeightPx - height) / 2
                symbol: "exclamationmark.triangle"
                size: 10
                color: root.colors.muted
            }

            Text {
                id: stuckText
                readonly property real lineHeightPx: fontMetrics.height
                x: warning.width + 6
                width: parent.width - x - 4
                text: root.card.stuckText || ""
                textFormat: Text.PlainText
                font: Deck.caption
                color: root.colors.muted
                wrapMode: Text.Wrap

                FontMetrics {
                    id: fontMetrics
                    font: Deck.caption
                }
            }
        }

        Row {
            visible: root.stuck
            spacing: 14

            VanesButton {
                anchors.verticalCenter: parent.verticalCenter
                dark: root.dark
                kind: "secondary"
                text: root.card.dimTitle || ""
                onClicked: if (root.panel) root.panel.dimInSoftware(root.card.key)
            }

            PanelLink {
                anchors.verticalCenter: parent.verticalCenter
                text: root.card.whyTitle || ""
                // Leads on within the application, to this display in Settings.
                symbol: "chevron.right"
                color: root.colors.muted
                onClicked: if (root.panel) root.panel.explain(root.card.key)
            }
        }
    }
}
