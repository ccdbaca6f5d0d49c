import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Window
import Deck
import Lumivane.Panel

// The Settings window: the dark rail of panes at the left; at the right the page with its header, the
// scrolling body that holds the chosen pane and the folio with the guide's link. What it shows and
// where it goes is the view's (SettingsView); the window's title, sizes and place are its owner's.
Window {
    id: root

    // The window's state (SettingsView).
    required property QtObject view
    // The sound pane's model (SoundViewModel); null leaves that pane empty.
    property QtObject sound: null
    // The pane shown, by id.
    readonly property string pane: view.pane

    readonly property var colors: Deck.paletteFor(Deck.dark)
    // The rail's text, the same in light and dark.
    readonly property color railInk: "#F2F2EE"

    color: colors.bezel

    // The file that draws each pane and the properties it is given; a pane missing here shows the
    // placeholder. Settings panes take their model as `pane: root.view.paneModel`.
    readonly property var paneFiles: ({ general: "GeneralPane.qml", displays: "DisplaysPane.qml", keys: "KeysPane.qml", log: "ActivityPane.qml", about: "AboutPane.qml", schedules: "SchedulesPane.qml", presets: "qrc:/qt/qml/Lumivane/Presets/PresetsPane.qml" })

    function paneContent(name) {
        switch (name) {
        case "general":
        case "displays":
        case "keys":
        case "log":
        case "about":
        case "presets":
        case "schedules":
            return root.view.paneModel ? { url: root.paneFiles[name], properties: { pane: root.view.paneModel } }
                                       : null
        case "sound":
            return root.sound ? { url: "qrc:/qt/qml/Lumivane/Panel/SoundPane.qml", properties: { sound: root.sound } }
                              : null
        }
        return null
    }

    function railTone(opacity) {
        return Qt.rgba(railInk.r, railInk.g, railInk.b, opacity)
    }

    // What the body shows now, so that the pane and its model arriving one after the other load it once.
    property string loadedPane: ""
    property QtObject loadedModel: null

    // Made afresh at every pane change, so that a pane starts from its beginning.
    function loadPane() {
        if (loadedPane === view.pane && loadedModel === view.paneModel)
            return
        loadedPane = view.pane
        loadedModel = view.paneModel
        content.source = ""
        // The Activity Log's cards are many: its view is made a slice at a time, between frames.
        content.asynchronous = view.pane === "log"
        const entry = paneContent(view.pane)
        if (entry)
            content.setSource(entry.url, entry.properties)
    }

    function findNamed(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        for (let index = 0; index < item.children.length; ++index) {
            const found = findNamed(item.children[index], name)
            if (found)
                return found
        }
        return null
    }

    // A place asked for while its page was being made: the page is laid out at its next frame, and the
    // place is found again then.
    property string placeAfterLayout: ""

    onFrameSwapped: {
        if (placeAfterLayout === "")
            return
        const anchor = placeAfterLayout
        placeAfterLayout = ""
        scrollTo(anchor)
    }

    // Puts the item of that name at the top of the body; "top" is the page's beginning, and a name no
    // item carries scrolls nothing.
    function scrollTo(anchor) {
        const flick = body.flickable
        if (anchor === "top") {
            flick.contentY = flick.originY
            return
        }
        const target = findNamed(content.item, anchor)
        if (!target)
            return
        // The body scrolls by whole pixels: the item's top at or just under the body's.
        const y = Math.floor(target.mapToItem(flick.contentItem, 0, 0).y)
        flick.contentY = flick.originY + Math.max(0, Math.min(y, flick.contentHeight - flick.height))
    }

    Component.onCompleted: loadPane()

    Connections {
        target: root.view
        function onPaneChanged() {
            root.loadPane()
        }
        function onPaneModelChanged() {
            root.loadPane()
        }
        function onScrollRequested(anchor) {
            root.scrollTo(anchor)
            root.placeAfterLayout = anchor === "top" ? "" : anchor
            if (root.placeAfterLayout !== "")
                root.requestUpdate()
        }
        function onShowingHelpChanged() {
            if (root.view.showingHelp)
                guide.open()
            else
                guide.close()
        }
    }

    // The application's keys that the panel shows work here too: Ctrl+, keeps this window, Ctrl+Q quits.
    // (A QShortcut on a Qt Quick window never matches in a widgets application.)
    Shortcut {
        sequence: "Ctrl+,"
        onActivated: {
            root.raise()
            root.requestActivate()
        }
    }

    Shortcut {
        sequence: "Ctrl+Q"
        onActivated: root.view.quit()
    }

    // With the guide or a pane's sheet open, Escape is theirs.
    Shortcut {
        sequence: "Escape"
        enabled: !root.view.showingHelp && !(root.view.paneModel && root.view.paneModel.editing === true)
        onActivated: root.close()
    }

    Rectangle {
        id: rail
        objectName: "rail"
        width: 206
        height: parent.height
        color: Deck.screen

        Column {
            id: railHead
            x: 18
            y: 32
            width: rail.width - 36
            spacing: 10

            Row {
                spacing: 9

                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 30
                    height: 22
                    sourceSize: Qt.size(126, 96)
                    fillMode: Image.PreserveAspectFit
                    source: root.view.mark
                    smooth: true
                    cache: false
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.view.productName
                    textFormat: Text.PlainText
                    font: Deck.font(21, Font.Bold)
                    color: root.railInk
                }
            }

            Text {
                text: root.view.version
                textFormat: Text.PlainText
                font: Deck.monoSmall
                color: root.railTone(0.6)
            }
        }

        // One stop of the Tab chain; Up and Down move through the panes.
        Column {
            id: railRows
            objectName: "railRows"
            activeFocusOnTab: true
            Accessible.role: Accessible.List
            Accessible.name: "Settings panes"
            Keys.onUpPressed: root.view.step(-1)
            Keys.onDownPressed: root.view.step(1)
            anchors.top: railHead.bottom
            anchors.topMargin: 14 + 12
            width: rail.width

            Repeater {
                model: root.view.panes

                delegate: Rectangle {
                    id: row
                    required property var modelData
                    readonly property bool chosen: modelData.name === root.view.pane
                    objectName: "rail-" + modelData.name
                    width: railRows.width
                    height: rowTitle.implicitHeight + 14
                    color: chosen ? root.railTone(0.08) : "transparent"
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.title
                    Accessible.selected: chosen

                    Rectangle {
                        width: 3
                        height: parent.height
                        color: row.chosen ? Deck.live : "transparent"
                    }

                    // The keyboard is on the rail: a ring inside the chosen row.
                    Rectangle {
                        objectName: "railFocus"
                        anchors.fill: parent
                        anchors.margins: 2
                        visible: row.chosen && railRows.activeFocus
                        color: "transparent"
                        border.width: 1
                        border.color: root.railInk
                    }

                    Item {
                        id: symbolFrame
                        x: 3 + 10
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        height: 16

                        DeckIcon {
                            anchors.centerIn: parent
                            width: 11
                            height: 11
                            name: row.modelData.symbol
                            color: row.chosen ? root.railInk : root.railTone(0.6)
                        }
                    }

                    Text {
                        id: rowTitle
                        anchors.left: symbolFrame.right
                        anchors.leftMargin: 10
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.modelData.title
                        textFormat: Text.PlainText
                        font: Deck.font(13, row.chosen ? Font.DemiBold : Font.Normal)
                        color: row.chosen ? root.railInk : root.railTone(0.72)
                        elide: Text.ElideRight
                    }

                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.view.choose(row.modelData.name)
                    }
                }
            }
        }

        Column {
            id: railFoot
            x: 18
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            width: rail.width - 36
            spacing: 8

            Rectangle {
                width: parent.width
                height: 1
                color: root.railTone(0.16)
            }

            Item {
                width: parent.width
                height: Math.max(pip.y + pip.height, statusText.height)

                StatusPip {
                    id: pip
                    y: 4
                    on: root.view.needsAttention
                    onScreen: true
                }

                Text {
                    id: statusText
                    objectName: "statusLine"
                    x: pip.width + 7
                    width: parent.width - x
                    text: root.view.statusLine
                    textFormat: Text.PlainText
                    font: Deck.monoSmall
                    color: root.railTone(0.72)
                    wrapMode: Text.Wrap
                }
            }

            Text {
                text: "No account. No telemetry."
                textFormat: Text.PlainText
                font: Deck.monoSmall
                color: Deck.railFoot
            }
        }
    }

    Item {
        id: page
        anchors.left: rail.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        Item {
            id: headerBox
            width: page.width
            height: header.height + 28 + 15

            PaneHeader {
                id: header
                objectName: "paneHeader"
                x: 26
                y: 28
                width: headerBox.width - 52
                title: root.view.title
                saved: root.view.saved.visible
            }
        }

        ScrollFade {
            id: body
            objectName: "body"
            anchors.top: headerBox.bottom
            anchors.bottom: folio.top
            width: page.width
            color: root.colors.bezel
            fadeHeight: 84
            cue: root.colors.muted

            Item {
                width: body.width
                height: stack.y + stack.height + 24

                // The page's beginning; the first item sits one spacing under it.
                Item {
                    objectName: "top"
                    y: 4
                    width: 1
                    height: 0
                }

                Column {
                    id: stack
                    x: 26
                    y: 4 + 16
                    width: parent.width - 52
                    spacing: 16

                    Row {
                        id: problemRow
                        objectName: "saveProblem"
                        visible: root.view.saveProblem !== ""
                        width: stack.width
                        spacing: 12

                        Note {
                            anchors.verticalCenter: parent.verticalCenter
                            width: problemRow.width - problemRow.spacing - revealButton.width
                            tone: "warn"
                            text: root.view.saveProblem
                        }

                        VanesButton {
                            id: revealButton
                            anchors.verticalCenter: parent.verticalCenter
                            kind: "secondary"
                            text: root.view.revealTitle
                            onClicked: root.view.revealSupportFolder()
                        }
                    }

                    Loader {
                        id: content
                        objectName: "paneContent"
                        width: stack.width
                        // A Loader keeps the height of a pane it let go; the next pane starts from nothing.
                        height: item ? item.implicitHeight : 0
                    }

                    Text {
                        objectName: "emptyPane"
                        visible: content.item === null && content.status !== Loader.Loading
                        width: stack.width
                        text: "Nothing to set here yet."
                        textFormat: Text.PlainText
                        font: Deck.body
                        color: root.colors.muted
                        wrapMode: Text.WordWrap
                    }
                }
            }
        }

        Item {
            id: folio
            objectName: "folio"
            anchors.bottom: parent.bottom
            width: page.width
            height: Math.max(summaryText.height, guideLink.height) + 24

            Text {
                id: summaryText
                x: 26
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, folio.width - 52 - 16 - 8 - 16 - guideLink.width)
                text: root.view.summary
                textFormat: Text.PlainText
                font: Deck.caption
                color: root.colors.muted
                wrapMode: Text.Wrap
            }

            T.AbstractButton {
                id: guideLink
                objectName: "guideLink"
                anchors.right: parent.right
                anchors.rightMargin: 26
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: linkRow.implicitWidth
                implicitHeight: linkRow.implicitHeight
                Accessible.name: "How this page works"
                onClicked: root.view.openGuide()

                // Keyboard focus: a thin ring just outside the link, as the buttons draw theirs.
                Rectangle {
                    objectName: "guideLinkFocus"
                    anchors.fill: parent
                    anchors.margins: -3
                    visible: guideLink.visualFocus
                    color: "transparent"
                    border.width: 1
                    border.color: root.colors.ink
                }

                contentItem: Row {
                    id: linkRow
                    spacing: 5

                    DeckIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 12
                        height: 12
                        name: "questionmark.circle"
                        color: root.colors.ink
                    }

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "<u>How this page works</u>"
                        textFormat: Text.StyledText
                        font: Deck.caption
                        color: root.colors.ink
                    }
                }
            }

            // Drawn over the folio, taking no room.
            Rectangle {
                width: parent.width
                height: 1
                color: Qt.rgba(root.colors.ink.r, root.colors.ink.g, root.colors.ink.b, 0.3)
            }
        }
    }

    LumivanePageGuide {
        id: guide
        view: root.view
        onClosed: root.view.closeGuide()
    }
}
