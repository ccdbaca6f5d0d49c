import QtQuick
import Deck

// The Activity Log: a locked card until the lock opens, then the period and one card per day. A day's
// rows are made only near the part of the page that is on screen.
Column {
    id: root

    required property QtObject pane
    readonly property var colors: Deck.paletteFor(Deck.dark)
    // The page's scrolling view, when there is one.
    property Item scroller: null

    // The heights every row list lays out with.
    readonly property real rowHeight: 2 + bodyMetrics.height + 2
    readonly property real detailHeight: 1 + captionMetrics.height
    readonly property real ruleHeight: 17

    spacing: 16

    function findScroller() {
        for (let item = root.parent; item; item = item.parent) {
            if (item.contentY !== undefined && item.contentItem !== undefined && item.flicking !== undefined)
                return item
        }
        return null
    }
    Component.onCompleted: scroller = findScroller()
    onParentChanged: scroller = findScroller()

    Binding {
        target: root.pane.days
        property: "rowHeight"
        value: root.rowHeight
    }
    Binding {
        target: root.pane.days
        property: "detailHeight"
        value: root.detailHeight
    }
    Binding {
        target: root.pane.days
        property: "ruleHeight"
        value: root.ruleHeight
    }

    FontMetrics {
        id: bodyMetrics
        font: Deck.body
    }

    FontMetrics {
        id: captionMetrics
        font: Deck.caption
    }

    // Each card is made on its own: where the window makes a pane a slice at a time, between frames, the
    // two are two slices.
    Loader {
        width: root.width
        visible: !root.pane.unlocked
        // A Loader is a focus scope: the unlock button's focus reaches the window through it.
        focus: !root.pane.unlocked
        asynchronous: true
        sourceComponent: Component {
            Card {
                objectName: "lockedCard"
                title: "Activity Log"
                caption: root.pane.caption

                Column {
                    width: parent.width
                    topPadding: 22
                    bottomPadding: 22
                    spacing: 12

                    DeckIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 26
                        height: 26
                        name: "lock"
                        color: root.colors.muted
                        Accessible.ignored: true
                    }

                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: "The Activity Log is locked"
                        textFormat: Text.PlainText
                        font: Deck.font(19, Font.Bold)
                        color: root.colors.ink
                        wrapMode: Text.Wrap
                    }

                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: root.pane.lockedNote
                        textFormat: Text.PlainText
                        font: Deck.body
                        color: root.colors.muted
                        wrapMode: Text.Wrap
                    }

                    Item {
                        width: parent.width
                        height: unlockButton.height + 2
                        visible: root.pane.canAsk

                        // The face keeps the width of its longer text.
                        Text {
                            id: askingText
                            visible: false
                            text: "Asking…"
                            textFormat: Text.PlainText
                            font: unlockButton.font
                        }

                        EqualWidthGroup {
                            id: unlockWidth
                            width: askingText.implicitWidth
                        }

                        VanesButton {
                            id: unlockButton
                            objectName: "unlockButton"
                            y: 2
                            anchors.horizontalCenter: parent.horizontalCenter
                            kind: "primary"
                            equalWidth: unlockWidth
                            text: root.pane.authenticating ? "Asking…" : "Unlock"
                            enabled: !root.pane.authenticating
                            focus: !root.pane.unlocked
                            onClicked: root.pane.unlock()
                        }
                    }

                    Note {
                        visible: root.pane.message !== ""
                        horizontalAlignment: Text.AlignHCenter
                        tone: "warn"
                        text: root.pane.message
                    }

                    Item {
                        width: parent.width
                        height: privacyLink.height + 4

                        Text {
                            id: privacyLink
                            objectName: "privacyLink"
                            y: 4
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: "<u>Choose whether it asks in General</u>"
                            textFormat: Text.StyledText
                            font: Deck.caption
                            color: root.colors.ink
                            Accessible.role: Accessible.Link
                            Accessible.name: "Choose whether it asks in General"

                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: root.pane.openPrivacy()
                            }
                        }
                    }
                }
            }
        }
    }

    Loader {
        width: root.width
        visible: root.pane.unlocked
        asynchronous: true
        sourceComponent: Component {
            Card {
                objectName: "periodCard"
                title: "Activity Log"
                caption: root.pane.caption

                Note {
                    visible: root.pane.warning !== ""
                    tone: "warn"
                    text: root.pane.warning
                }

                VanesSegmented {
                    objectName: "period"
                    name: "Period"
                    width: 280
                    options: root.pane.periods
                    selection: root.pane.period
                    onActivated: value => root.pane.choosePeriod(value)
                }

                Note {
                    objectName: "emptyNote"
                    visible: root.pane.empty
                    tone: "quiet"
                    text: "Nothing yet. Move a slider and it shows up here."
                }
            }
        }
    }

    Repeater {
        model: root.pane.days

        delegate: Card {
            id: dayCard

            required property string dayTitle
            required property QtObject rows

            objectName: "day"
            visible: root.pane.unlocked
            title: dayTitle

            Item {
                id: area

                // What moves this item on screen: the scroll position, the page's height and every move of
                // the cards above.
                readonly property var watched: [root.scroller ? root.scroller.contentY : 0,
                    root.scroller ? root.scroller.height : (Window.window ? Window.window.height : 0),
                    dayCard.y, root.y, height]

                width: parent.width
                height: dayCard.rows.totalHeight

                // The first rows are made after the frame that places the card, so that the frame that
                // draws a month of new cards does not make their rows too.
                property bool placed: false

                // Worked out afresh: bindings on the same change may not have run yet. The column places the
                // cards when it lays out; until then each stands at the top, where the period card is, and
                // would make rows that it drops a moment later.
                function showRows() {
                    if (dayCard.y <= 0)
                        return
                    const top = root.scroller ? root.scroller.contentY - area.mapToItem(root.scroller.contentItem, 0, 0).y
                                              : -area.mapToItem(null, 0, 0).y
                    const shown = root.scroller ? root.scroller.height : (Window.window ? Window.window.height : 0)
                    if (placed) {
                        dayCard.rows.show(Math.max(0, top), Math.min(height, top + shown))
                    } else {
                        placed = true
                        dayCard.rows.showSoon(Math.max(0, top), Math.min(height, top + shown))
                    }
                }
                onWatchedChanged: showRows()
                Component.onCompleted: showRows()

                Repeater {
                    model: dayCard.rows

                    delegate: ActivityRow {
                        width: area.width
                        rowHeight: root.rowHeight
                        detailHeight: root.detailHeight
                        ruleHeight: root.ruleHeight
                    }
                }
            }
        }
    }
}
