import QtQuick
import QtQuick.Controls.Basic
import Deck

// A vertical scroll view whose edges fade into the surface around it while content hides beyond
// them, with a "More below" cue at the bottom. Its scroll bar always shows.
Item {
    id: root

    property color color: Deck.paletteFor(Deck.dark).bezel
    property real fadeHeight: 40
    property color cue: Deck.paletteFor(Deck.dark).muted
    property alias flickable: flick
    default property alias content: page.data
    readonly property var edges: DeckRules.scrollEdges(flick.contentY - flick.originY, flick.height, flick.contentHeight)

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

        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AlwaysOn
        }
        ScrollBar.horizontal: ScrollBar {
            policy: flick.contentWidth > flick.width ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }
    }

    ScrollFadeOverlays {
        anchors.fill: parent
        edges: root.edges
        color: root.color
        fadeHeight: root.fadeHeight
        cue: root.cue
    }
}
