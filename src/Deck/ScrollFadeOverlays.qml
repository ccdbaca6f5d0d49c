import QtQuick
import Deck

// The fades over a scroll view's edges and the "More below" cue. Neither takes a click or a scroll.
Item {
    id: root

    property var edges: DeckRules.scrollEdges(0, 0, 0)
    property color color: "transparent"
    property real fadeHeight: 40
    property color cue: "black"
    property real trailingGap: 15
    // The cue sits on a band of the surface's colour, never over the content.
    property bool cueOnSurface: false
    // How much of the content's bottom the cue and the fade above it hide.
    readonly property real bottomCover: bottom.height
    readonly property var topStops: DeckRules.topFadeStops(color)
    readonly property var bottomStops: DeckRules.bottomFadeStops(color, fadeHeight, bottom.band)

    Accessible.ignored: true

    Rectangle {
        id: topFade
        objectName: "topFade"
        width: Math.max(0, root.width - root.trailingGap)
        height: 0.6 * root.fadeHeight
        opacity: root.edges.above ? 1 : 0
        Behavior on opacity {
            NumberAnimation {
                duration: 150
                easing.type: Easing.OutCubic
            }
        }
        gradient: Gradient {
            GradientStop { position: root.topStops[0].position; color: root.topStops[0].color }
            GradientStop { position: root.topStops[1].position; color: root.topStops[1].color }
            GradientStop { position: root.topStops[2].position; color: root.topStops[2].color }
            GradientStop { position: root.topStops[3].position; color: root.topStops[3].color }
        }
    }

    Item {
        id: bottom
        objectName: "bottomFade"
        readonly property real band: root.cueOnSurface ? cueRow.height + 9 + 5 : 0
        anchors.bottom: parent.bottom
        width: root.width
        height: Math.max(root.fadeHeight + band, cueRow.height + 9)
        opacity: root.edges.below ? 1 : 0
        Behavior on opacity {
            NumberAnimation {
                duration: 150
                easing.type: Easing.OutCubic
            }
        }

        // The fade and the band under it are one gradient that starts clear. The software renderer
        // takes an opaque item for a cover and does not repaint where content moved under it, so
        // nothing opaque stands over the scrolling content.
        Rectangle {
            anchors.bottom: parent.bottom
            width: Math.max(0, root.width - root.trailingGap)
            height: root.fadeHeight + bottom.band
            gradient: Gradient {
                GradientStop { position: root.bottomStops[0].position; color: root.bottomStops[0].color }
                GradientStop { position: root.bottomStops[1].position; color: root.bottomStops[1].color }
                GradientStop { position: root.bottomStops[2].position; color: root.bottomStops[2].color }
                GradientStop { position: root.bottomStops[3].position; color: root.bottomStops[3].color }
            }
        }

        Row {
            id: cueRow
            anchors.right: parent.right
            anchors.rightMargin: 15
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 9
            spacing: 5

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "More below"
                textFormat: Text.PlainText
                font: Deck.monoSmall
                color: root.cue
            }

            DeckIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 10
                name: "chevron.down"
                color: root.cue
            }
        }
    }
}
