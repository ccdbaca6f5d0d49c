import QtQuick
import Deck

// A borderless, underlined text link on one line.
Text {
    id: root

    signal clicked()

    textFormat: Text.PlainText
    font.family: Deck.caption.family
    font.pointSize: Deck.caption.pointSize
    font.underline: true
    maximumLineCount: 1
    Accessible.role: Accessible.Link
    Accessible.name: text

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
