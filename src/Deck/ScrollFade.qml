import QtQuick
import QtQuick.Controls.Basic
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

        // The page's items stack top to bottom, as wide as the view.
        Column {
            id: page
            width: flick.width
        }

        // Over the fades, so that they never dim it.
        ScrollBar.vertical: ScrollBar {
            parent: root
            z: 1
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            policy: ScrollBar.AlwaysOn
        }
        ScrollBar.horizontal: ScrollBar {
            policy: flick.contentWidth > flick.width ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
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

    // The item that takes the keyboard's focus inside the page scrolls into view, clear of the fades.
    function reveal(item) {
        if (item)
            revealPart(item, 0, item.height)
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
