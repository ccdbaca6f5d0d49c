import QtQuick
import Deck

// The panel's sound block: the heading with the way to the Sound settings, the output in use and a few
// others to switch to, the speakers of monitors that no output stands for, and the folding input list.
Column {
    id: root

    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    // The sound view model (SoundViewModel).
    required property QtObject sound
    property bool showsInput: sound.inputInitiallyOpen

    // "Sound Settings…" or the count of the rest was clicked: the Settings window's sound pane opens.
    signal openSound()

    width: parent ? parent.width : 320
    leftPadding: 14
    rightPadding: 14
    topPadding: 8
    bottomPadding: 8
    spacing: 7

    readonly property real innerWidth: width - leftPadding - rightPadding
    // Where the input block (its header and the list under it) starts in the section.
    readonly property real inputTop: inputHeader.y

    Component.onCompleted: sound.appeared()

    Item {
        width: root.innerWidth
        height: Math.max(kicker.implicitHeight, settingsLink.implicitHeight)

        Text {
            id: kicker
            anchors.verticalCenter: parent.verticalCenter
            text: "Sound"
            textFormat: Text.PlainText
            font: Deck.capitals(Deck.kicker, 1.5)
            color: root.colors.muted
        }

        Row {
            id: settingsLink
            objectName: "soundSettingsLink"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3

            Text {
                id: settingsText
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.StyledText
                text: "<u>Sound Settings…</u>"
                font: Deck.font(11.5, Font.Medium)
                color: root.colors.ink
            }

            DeckIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 8
                height: 8
                name: "chevron.right"
                color: root.colors.ink
            }

            Accessible.role: Accessible.Link
            Accessible.name: "Sound Settings…"
            Accessible.onPressAction: root.openSound()
            activeFocusOnTab: true
            Keys.onReturnPressed: root.openSound()
            Keys.onEnterPressed: root.openSound()
            Keys.onSpacePressed: root.openSound()
        }

        FocusRing {
            dark: root.dark
            target: settingsLink
        }

        MouseArea {
            anchors.fill: settingsLink
            cursorShape: Qt.PointingHandCursor
            onClicked: root.openSound()
        }
    }

    Text {
        visible: root.sound.outputNote !== ""
        width: root.innerWidth
        text: root.sound.outputNote
        textFormat: Text.PlainText
        font: Deck.caption
        color: root.colors.muted
        wrapMode: Text.Wrap
    }

    // By count, so that a row under a dragged slider stays while its values change.
    Repeater {
        model: root.sound.menuOutputs.length
        AudioDeviceRow {
            required property int index
            width: root.innerWidth
            dark: root.dark
            sound: root.sound
            entry: root.sound.menuOutputs[index]
        }
    }

    Text {
        id: moreLink
        visible: root.sound.moreLink !== ""
        leftPadding: 21
        width: Math.min(implicitWidth, root.innerWidth)
        textFormat: Text.StyledText
        text: "<u>" + root.sound.moreLink + "</u>"
        font: Deck.caption
        color: root.colors.muted
        wrapMode: Text.Wrap

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.openSound()
        }

        Accessible.role: Accessible.Link
        Accessible.name: root.sound.moreLink
        Accessible.onPressAction: root.openSound()
        activeFocusOnTab: visible
        Keys.onReturnPressed: root.openSound()
        Keys.onEnterPressed: root.openSound()
        Keys.onSpacePressed: root.openSound()

        FocusRing {
            dark: root.dark
        }
    }

    Repeater {
        model: root.sound.speakers.length
        MonitorSpeakersRow {
            required property int index
            readonly property var entry: root.sound.speakers[index]
            width: root.innerWidth
            dark: root.dark
            sound: root.sound
            key: entry.key
            row: entry.row
        }
    }

    Item {
        id: inputHeader
        visible: root.sound.hasInputs
        width: root.innerWidth
        height: headerRow.implicitHeight + 6

        Row {
            id: headerRow
            y: 3
            width: parent.width
            spacing: 7

            Item {
                width: 14
                height: 18

                DeckIcon {
                    anchors.centerIn: parent
                    width: 12
                    height: 12
                    name: root.showsInput ? "chevron.down" : "chevron.right"
                    color: root.colors.ink
                }
            }

            Text {
                id: inputTitle
                height: 18
                verticalAlignment: Text.AlignVCenter
                text: "Input"
                textFormat: Text.PlainText
                font: Deck.font(12, Font.Medium)
                color: root.colors.ink
            }

            Text {
                width: parent.width - 14 - inputTitle.width - 2 * parent.spacing
                topPadding: 2
                visible: text !== ""
                text: root.sound.activeInputName
                textFormat: Text.PlainText
                font: Deck.caption
                color: root.colors.muted
                wrapMode: Text.Wrap
            }
        }

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.showsInput = !root.showsInput
        }

        Accessible.role: Accessible.Button
        Accessible.name: "Input"
        Accessible.description: root.showsInput ? "expanded" : "collapsed"
        Accessible.onPressAction: root.showsInput = !root.showsInput
        activeFocusOnTab: visible
        Keys.onReturnPressed: root.showsInput = !root.showsInput
        Keys.onEnterPressed: root.showsInput = !root.showsInput
        Keys.onSpacePressed: root.showsInput = !root.showsInput

        FocusRing {
            dark: root.dark
        }
    }

    Repeater {
        model: root.showsInput ? root.sound.menuInputs.length : 0
        AudioDeviceRow {
            required property int index
            width: root.innerWidth
            dark: root.dark
            sound: root.sound
            entry: root.sound.menuInputs[index]
        }
    }
}
