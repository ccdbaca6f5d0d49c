import QtQuick
import Deck

// A clickable row of the panel: symbol, title, optional subtitle, and trailing key caps or shortcut;
// lit under the pointer.
Item {
    id: row

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    property string title: ""
    property string subtitle: ""
    property string symbol: ""
    property string shortcut: ""
    property var keys: []
    property bool warn: false
    property bool loud: false
    readonly property color tone: warn ? colors.warn : colors.ink
    readonly property bool hasKeys: keys && keys.length > 0
    readonly property real leading: symbol !== "" ? 15 + 8 : 0
    readonly property real trailingWidth: hasKeys ? caps.implicitWidth : shortcut !== "" ? shortcutText.implicitWidth : 0

    signal activated()

    implicitWidth: 14 + leading + titleText.implicitWidth + 24 + trailingWidth + 14
    implicitHeight: Math.max(texts.implicitHeight, hasKeys ? caps.implicitHeight : 0, loud ? 16 : 0) + 10
    activeFocusOnTab: true
    Keys.onReturnPressed: activated()
    Keys.onEnterPressed: activated()
    Keys.onSpacePressed: activated()
    Accessible.role: Accessible.Button
    Accessible.name: subtitle !== "" ? title + ", " + subtitle : title
    Accessible.onPressAction: row.activated()

    Rectangle {
        anchors.fill: parent
        color: mouse.containsMouse || row.activeFocus ? Qt.rgba(row.colors.ink.r, row.colors.ink.g, row.colors.ink.b, 0.1) : "transparent"
    }

    PanelSymbol {
        x: 14 + (15 - width) / 2
        anchors.verticalCenter: parent.verticalCenter
        visible: row.symbol !== ""
        symbol: row.symbol
        size: row.loud ? 14 : 11
        color: row.tone
    }

    Column {
        id: texts
        x: 14 + row.leading
        width: row.width - x - 24 - row.trailingWidth - 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1

        Text {
            id: titleText
            text: row.title
            textFormat: Text.PlainText
            font: Deck.font(12, row.loud ? Font.DemiBold : Font.Normal)
            color: row.tone
            elide: Text.ElideNone
            wrapMode: Text.NoWrap
        }

        Text {
            visible: row.subtitle !== ""
            width: parent.width
            text: row.subtitle
            textFormat: Text.PlainText
            font: Deck.font(11)
            color: row.colors.muted
            wrapMode: Text.Wrap
        }
    }

    MenuKeys {
        id: caps
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        visible: row.hasKeys
        dark: row.dark
        keys: row.hasKeys ? row.keys : []
    }

    Text {
        id: shortcutText
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        visible: !row.hasKeys && row.shortcut !== ""
        text: row.shortcut
        textFormat: Text.PlainText
        font: Deck.monoSmall
        color: row.colors.muted
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: row.activated()
    }
}
