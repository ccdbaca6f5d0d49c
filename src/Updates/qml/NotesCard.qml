import QtQuick
import Deck

// One section of release notes, drawn like the design system's Card; its heading comes from the
// network and is shown as plain text.
Rectangle {
    id: root

    readonly property var colors: Deck.paletteFor(Deck.dark)
    property string heading: ""
    default property alias content: body.data

    width: parent ? parent.width : implicitWidth
    implicitHeight: body.y + body.height + 14
    color: colors.sheet
    border.width: 1.5
    border.color: colors.cardBorder

    Text {
        id: title
        x: 16
        y: 13
        width: root.width - 32
        text: root.heading
        textFormat: Text.PlainText
        font: Deck.capitals(Deck.kicker, 1.5)
        color: root.colors.ink
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
        Accessible.name: root.heading
    }

    Column {
        id: body
        x: 16
        y: title.y + title.height + 11
        width: root.width - 32
        spacing: 10
    }
}
