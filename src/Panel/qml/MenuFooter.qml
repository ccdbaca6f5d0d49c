import QtQuick
import Deck

// The panel's command rows in three groups; each row hands its command to the view model.
Column {
    id: root

    property bool dark: Deck.dark
    property QtObject panel: null
    readonly property var entries: panel ? panel.footer : []

    width: 320

    Repeater {
        model: root.entries

        Item {
            id: entry
            required property var modelData
            width: root.width
            height: modelData.isDivider ? 13 : row.implicitHeight

            MenuRule {
                y: 6
                width: parent.width
                visible: entry.modelData.isDivider
                dark: root.dark
            }

            MenuRow {
                id: row
                width: parent.width
                visible: !entry.modelData.isDivider
                dark: root.dark
                title: entry.modelData.title
                symbol: entry.modelData.symbol
                glyph: root.panel ? root.panel.glyph(entry.modelData.symbol) : ""
                shortcut: entry.modelData.shortcut
                keys: entry.modelData.keys
                onActivated: if (root.panel) root.panel.run(entry.modelData.command)
            }
        }
    }
}
