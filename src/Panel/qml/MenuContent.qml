import QtQuick
import QtQuick.Templates as T
import Deck

// The panel that drops down from the tray icon: notices, the header, the update offer, one card per
// display (or the empty state) in a list that scrolls past the screen's room, the presets and the
// footer of commands.
Rectangle {
    id: root

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    property QtObject panel: null
    // The sound views' model (SoundViewModel); the sound section is drawn under the displays when given.
    property QtObject sound: null
    // The panel is on screen. The sound section is made afresh each time it opens, so that it reads the
    // devices again and its input list starts folded.
    property bool open: true
    readonly property var cards: panel ? panel.cards : []
    // Everything but the list of displays, which takes what room the screen leaves.
    readonly property real fixedHeight: {
        let height = 20
        for (let i = 0; i < column.children.length; ++i) {
            const section = column.children[i]
            if (section !== scroll && section.visible)
                height += section.height
        }
        return height
    }

    width: implicitWidth
    implicitWidth: Math.max(320, Math.ceil(footer.rowsWidth))
    implicitHeight: column.implicitHeight + 20
    height: implicitHeight
    color: colors.bezel

    Shortcut {
        sequence: "Escape"
        onActivated: if (root.panel) root.panel.close()
    }

    // Each opening starts at the top of the list, with the first display's header in view.
    onOpenChanged: if (open) scroll.flickable.contentY = scroll.flickable.originY

    Column {
        id: column
        y: 10
        width: root.width

        Repeater {
            model: root.panel ? root.panel.notices : []

            Column {
                id: notice
                required property var modelData
                width: column.width

                MenuRow {
                    width: parent.width
                    dark: root.dark
                    title: notice.modelData.title
                    subtitle: notice.modelData.subtitle
                    symbol: notice.modelData.symbol
                    warn: notice.modelData.warn
                    loud: notice.modelData.loud
                    onActivated: root.panel.run(notice.modelData.command)
                }
                Item { width: 1; height: 4 }
                MenuRule { width: parent.width; dark: root.dark }
                Item { width: 1; height: 8 }
            }
        }

        // The header: the mark on its plate and the product's name.
        Item {
            width: column.width
            height: header.implicitHeight + 2

            Row {
                id: header
                x: 14
                y: 2
                spacing: 11

                ScreenPlate {
                    anchors.verticalCenter: parent.verticalCenter
                    padding: 6

                    Image {
                        width: 30
                        height: 22
                        sourceSize: Qt.size(90, 66)
                        source: root.panel ? root.panel.mark : ""
                        smooth: true
                        cache: false
                    }
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.panel ? root.panel.productName : ""
                    textFormat: Text.PlainText
                    font: Deck.font(14, Font.Bold)
                    color: root.colors.ink
                }
            }
        }

        Item { width: 1; height: 8 }
        MenuRule { width: column.width; dark: root.dark }
        Item { width: 1; height: 6 }

        Column {
            width: column.width
            visible: root.panel !== null && root.panel.updateRow !== undefined

            MenuRow {
                readonly property var offer: root.panel && root.panel.updateRow ? root.panel.updateRow : ({})
                width: parent.width
                dark: root.dark
                title: offer.title || ""
                subtitle: offer.subtitle || ""
                symbol: offer.symbol || ""
                loud: offer.loud === true
                onActivated: root.panel.run(offer.command)
            }
            Item { width: 1; height: 4 }
            MenuRule { width: parent.width; dark: root.dark }
            Item { width: 1; height: 6 }
        }

        ScrollFade {
            id: scroll
            objectName: "panelList"
            width: column.width
            // Worked out again whenever the panel's room changes, as the window moves it beside the tray.
            height: Math.min(implicitHeight,
                root.panel && root.panel.roomHeight >= 0 ? root.panel.scrollMaximumBeside(root.fixedHeight) : 330)
            color: root.colors.bezel
            cue: root.colors.muted
            trailingGap: 0
            cueOnSurface: true
            // The bar shows only while there is something to scroll to.
            barPolicy: T.ScrollBar.AsNeeded

            Repeater {
                model: root.panel ? root.panel.cardCount : 0

                Column {
                    id: cardBlock
                    required property int index
                    readonly property var card: root.cards[index] || ({})
                    width: scroll.width

                    DisplayCard {
                        width: parent.width
                        dark: root.dark
                        panel: root.panel
                        card: cardBlock.card
                    }

                    Item {
                        visible: cardBlock.card.ruleAfter === true
                        width: parent.width
                        height: 5

                        MenuRule {
                            x: 14
                            y: 2
                            width: parent.width - 28
                            dark: root.dark
                        }
                    }
                }
            }

            // No display: what to do, and a way to look again.
            Column {
                visible: root.panel !== null && root.panel.cardCount === 0
                width: scroll.width
                topPadding: 18
                bottomPadding: 18
                spacing: 6

                PanelSymbol {
                    anchors.horizontalCenter: parent.horizontalCenter
                    symbol: "display.trianglebadge.exclamationmark"
                    size: 26
                    color: root.colors.muted
                }

                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "No displays found"
                    textFormat: Text.PlainText
                    font: Deck.font(12, Font.DemiBold)
                    color: root.colors.ink
                }

                Text {
                    x: 14
                    width: parent.width - 28
                    horizontalAlignment: Text.AlignHCenter
                    text: root.panel ? root.panel.emptyText : ""
                    textFormat: Text.PlainText
                    font: Deck.caption
                    color: root.colors.muted
                    wrapMode: Text.Wrap
                }

                Item {
                    width: parent.width
                    height: again.implicitHeight + 4

                    VanesButton {
                        id: again
                        y: 4
                        anchors.horizontalCenter: parent.horizontalCenter
                        dark: root.dark
                        kind: "secondary"
                        text: "Check Displays Again"
                        onClicked: root.panel.checkDisplaysAgain()
                    }
                }

                Text {
                    objectName: "emptyCheckNote"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: text !== ""
                    text: root.panel ? root.panel.checkNote : ""
                    textFormat: Text.PlainText
                    font: Deck.caption
                    color: root.colors.muted
                }
            }

            Item {
                width: scroll.width
                height: 5

                MenuRule {
                    x: 14
                    y: 2
                    width: parent.width - 28
                    dark: root.dark
                }
            }

            Loader {
                id: soundLoader
                width: scroll.width
                active: root.sound !== null && root.open
                visible: active
                sourceComponent: MenuSoundSection {
                    objectName: "soundSection"
                    dark: root.dark
                    sound: root.sound
                    onOpenSound: root.panel.openSound()
                }

                // The input list that opens is brought into view once its rows are laid out.
                property bool revealsInput: false
                function revealInput() {
                    const section = soundLoader.item
                    if (!soundLoader.revealsInput || !section)
                        return
                    soundLoader.revealsInput = false
                    scroll.revealPart(section, section.inputTop, section.height - section.inputTop)
                }
                Connections {
                    target: soundLoader.item
                    function onShowsInputChanged() {
                        soundLoader.revealsInput = soundLoader.item.showsInput
                    }
                    function onHeightChanged() {
                        if (soundLoader.revealsInput)
                            Qt.callLater(soundLoader.revealInput)
                    }
                }
            }
        }

        Item { width: 1; height: 6 }
        MenuRule { width: column.width; dark: root.dark }
        Item { width: 1; height: 6 }

        PresetGrid {
            width: column.width
            dark: root.dark
            panel: root.panel
        }

        Item { width: 1; height: 6 }
        MenuRule { width: column.width; dark: root.dark }
        Item { width: 1; height: 6 }

        MenuFooter {
            id: footer
            width: column.width
            dark: root.dark
            panel: root.panel
        }
    }

    // The border is drawn over everything in the panel, so that the list's fades, running its whole width,
    // never cover it.
    Rectangle {
        objectName: "panelBorder"
        anchors.fill: parent
        color: "transparent"
        border.width: 1
        border.color: root.colors.cardBorder
        Accessible.ignored: true
    }
}
