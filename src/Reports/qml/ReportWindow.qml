import QtQuick
import Deck

// The report window: one fixed-size sheet.
Window {
    id: root

    required property QtObject report

    width: 580
    height: 500
    color: Deck.paletteFor(Deck.dark).bezel

    ReportSheet {
        anchors.fill: parent
        report: root.report
    }
}
