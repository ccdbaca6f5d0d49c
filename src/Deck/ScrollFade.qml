import QtQuick
import QtQuick.Templates as T
import QtQuick.Window
import Deck

// A vertical scroll view whose edges fade into the surface around it while content hides beyond
// them, with a "More below" cue at the bottom. Its scroll bar always shows.
Item {
    id: root

    property color color: Deck.paletteFor(Deck.dark).bezel
    property real fadeHeight: 40
    property color cue: Deck.paletteFor(Deck.dark).muted
    // Room the fades leave at the trailing edge, and whether the cue sits on the surface's colour
    // rather than over the content.
    property real trailingGap: 15
    property bool cueOnSurface: false
    // Whether the bar always shows, or only while the view is scrolled (T.ScrollBar's policies).
    property int barPolicy: T.ScrollBar.AlwaysOn
    property alias flickable: flick
    default property alias content: page.data
    readonly property var edges: DeckRules.scrollEdges(flick.contentY - flick.originY, flick.height, flick.contentHeight)
    // How much of the view's bottom the cue and the fade cover while there is more below.
    readonly property real bottomCover: overlays.bottomCover

    implicitWidth: page.implicitWidth
    implicitHeight: page.implicitHeight

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: page.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        // Whole pixels, also while it moves: the software renderer leaves the column or row beside an
        // opaque item at a fractional place unpainted.
        pixelAligned: true

        // The page's items stack top to bottom, as wide as the view.
        Column {
            id: page
            width: flick.width
        }

        // Over the fades, so that they never dim it.
        T.ScrollBar.vertical: Bar {
            parent: root
            z: 1
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            policy: root.barPolicy
        }
        // The page is as wide as the view. A bar shown while a resize passes through the two widths
        // would fade out again over the next frames, and each of them would be drawn.
        T.ScrollBar.horizontal: Bar {
            policy: T.ScrollBar.AlwaysOff
        }
    }

    // The bar is drawn here rather than by a style, so a window of scroll views loads no style's plugins.
    // Its thumb is 6 points wide in a 2-point margin, light grey, darker while held; one shown only while
    // it is used fades out half a second after.
    component Bar: T.ScrollBar {
        id: bar

        implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
            implicitContentWidth + leftPadding + rightPadding)
        implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
            implicitContentHeight + topPadding + bottomPadding)
        padding: 2
        visible: policy !== T.ScrollBar.AlwaysOff
        minimumSize: orientation === Qt.Horizontal ? height / width : width / height

        contentItem: Rectangle {
            id: thumb

            implicitWidth: bar.interactive ? 6 : 2
            implicitHeight: bar.interactive ? 6 : 2
            radius: width / 2
            color: bar.pressed ? "#353637" : "#bdbdbd"
            opacity: 0

            states: State {
                name: "inUse"
                when: bar.policy === T.ScrollBar.AlwaysOn || (bar.active && bar.size < 1)
                PropertyChanges {
                    target: thumb
                    opacity: 0.75
                }
            }
            transitions: Transition {
                from: "inUse"
                SequentialAnimation {
                    PauseAnimation {
                        duration: 450
                    }
                    NumberAnimation {
                        target: thumb
                        property: "opacity"
                        duration: 200
                        to: 0
                    }
                }
            }
        }
    }

    ScrollFadeOverlays {
        id: overlays
        anchors.fill: parent
        edges: root.edges
        color: root.color
        fadeHeight: root.fadeHeight
        cue: root.cue
        trailingGap: root.trailingGap
        cueOnSurface: root.cueOnSurface
    }

    // The item that takes the keyboard's focus inside the page scrolls into view, clear of the fades, unless a
    // press gave it. Inside an item that sets `headingStaysInView` (a card whose name tells what its controls
    // act on), that item's top comes into view with it where both fit.
    function reveal(item) {
        // A control that takes the focus with a press is under the pointer, in view; moving the list
        // would move it away from the pointer that holds it.
        if (!item || item.pressed === true)
            return
        let heading = null
        for (let inside = item.parent; inside && inside !== page; inside = inside.parent) {
            if (inside.headingStaysInView === true) {
                heading = inside
                break
            }
        }
        if (!heading) {
            revealPart(item, 0, item.height)
            return
        }
        for (let inside = item; inside; inside = inside.parent) {
            if (inside !== page)
                continue
            const box = item.mapToItem(page, 0, 0, item.width, item.height)
            const headingTop = heading.mapToItem(page, 0, 0).y
            flick.contentY = flick.originY + DeckRules.scrollRevealingUnder(flick.contentY - flick.originY,
                flick.height, flick.contentHeight, headingTop, box.y, box.y + box.height, 0.6 * root.fadeHeight / 2,
                overlays.bottomCover)
            return
        }
    }

    // The part of an item inside the page from `top` down `height` scrolls into view, clear of the fades.
    function revealPart(item, top, height) {
        for (let inside = item; inside; inside = inside.parent) {
            if (inside !== page)
                continue
            const box = item.mapToItem(page, 0, top, item.width, height)
            flick.contentY = flick.originY + DeckRules.scrollRevealing(flick.contentY - flick.originY, flick.height,
                flick.contentHeight, box.y, box.y + box.height, 0.6 * root.fadeHeight / 2, overlays.bottomCover)
            return
        }
    }

    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            root.reveal(root.Window.activeFocusItem)
        }
    }
}
