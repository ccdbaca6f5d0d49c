import QtQuick
import Deck

// Frames one view at least as wide as its group's widest member, the view centred in it.
Item {
    id: root

    property EqualWidthGroup group: null
    default property alias content: holder.data
    readonly property Item member: holder.children.length > 0 ? holder.children[0] : null
    readonly property real measured: member ? member.implicitWidth : 0

    implicitWidth: Math.max(measured, group ? group.width : 0)
    implicitHeight: member ? member.implicitHeight : 0

    onMeasuredChanged: if (group) group.offer(measured)
    onGroupChanged: if (group) group.offer(measured)

    Item {
        id: holder
        anchors.fill: parent
    }

    Binding {
        target: root.member
        property: "x"
        value: root.member ? (root.width - root.member.width) / 2 : 0
        when: root.member !== null
    }
}
