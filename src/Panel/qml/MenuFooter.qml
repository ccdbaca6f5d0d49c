import QtQuick
import Deck

// The panel's command rows in three groups; each row hands its command to the view model.
Column {
    id: root

    property bool dark: Deck.dark
    property QtObject panel: null
    readonly property var entries: panel ? panel.footer : []
    // The width the widest row needs: a row keeps its 24 points between title and keys, so a long one
    // widens the panel rather than crowding them.
    readonly property real rowsWidth: {
        let widest = 0
        for (let i = 0; i < rows.count; ++i) {
            const item = rows.itemAt(i)
            if (item && !item.modelData.isDivider)
                widest = Math.max(widest, item.rowWidth)
        }
        return widest
    }

    width: 320

    Repeater {
        id: rows
        model: root.entries

        Item {
            id: entry
            required property var modelData
            readonly property real rowWidth: row.implicitWidth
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
                subtitle: entry.modelData.subtitle
                symbol: entry.modelData.symbol
                shortcut: entry.modelData.shortcut
                keys: entry.modelData.keys
                onActivated: if (root.panel) root.panel.run(entry.modelData.command)
            }

            // The caps the row shows work while the panel has the keyboard. A Qt Quick shortcut: a
            // QShortcut on the panel's window never matches in the widgets application.
            Shortcut {
                enabled: entry.modelData.sequence !== ""
                sequence: entry.modelData.sequence
                onActivated: if (root.panel) root.panel.run(entry.modelData.command)
            }
        }
    }
}
