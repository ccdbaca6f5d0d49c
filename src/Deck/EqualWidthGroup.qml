import QtQuick
import Deck

// The shared width of a group of views that should be as wide as the widest of them. Members offer
// their own width; the group raises its width after layout, and never lowers it.
QtObject {
    id: group

    property real width: 0
    property real pendingWidth: 0

    function offer(measured) {
        pendingWidth = Math.max(pendingWidth, measured)
        // Not while the members are being laid out.
        Qt.callLater(group.raise)
    }

    function raise() {
        const raised = DeckRules.raisedWidth(width, pendingWidth)
        pendingWidth = 0
        if (raised !== width)
            width = raised
    }
}
