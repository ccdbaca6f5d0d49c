import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Deck

// The update window: the dark masthead, the stage's kicker, title and rule, the version line, what the
// stage shows (notes, progress, a note or what went wrong) and the stage's buttons. Everything it says
// comes from the session; its buttons only call the session back.
Window {
    id: root

    // The run shown (UpdateSession).
    required property QtObject session
    readonly property var colors: Deck.paletteFor(Deck.dark)
    readonly property font titleFont: Deck.font(27, Font.Bold)

    width: 600
    height: page.implicitHeight
    minimumWidth: 600
    maximumWidth: 600
    minimumHeight: page.implicitHeight
    maximumHeight: page.implicitHeight
    color: colors.bezel

    Column {
        id: page
        width: root.width

        // The masthead strip.
        Rectangle {
            width: parent.width
            height: 34
            color: Deck.screen

            Row {
                anchors.left: parent.left
                anchors.leftMargin: 18
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                // The mark, painted here by the window's owner.
                Item {
                    objectName: "markSlot"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 22
                    height: 16
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.session.productName
                    textFormat: Text.PlainText
                    font: Deck.font(14, Font.Bold)
                    color: "#F2F2EE"
                }
            }
        }

        Column {
            id: main
            x: 26
            width: parent.width - 52
            topPadding: 20
            bottomPadding: 22
            spacing: 16

            // The head: kicker, title and the heavy rule.
            Column {
                width: parent.width
                spacing: 8

                Text {
                    width: parent.width
                    text: root.session.kicker
                    textFormat: Text.PlainText
                    font: Deck.capitals(Deck.numeral, 1.2)
                    color: root.colors.muted
                }
                Text {
                    width: parent.width
                    text: root.session.title
                    textFormat: Text.PlainText
                    // Tracked but not capitalised: the version keeps its "v".
                    font.family: root.titleFont.family
                    font.pointSize: root.titleFont.pointSize
                    font.weight: Font.Bold
                    font.letterSpacing: 0.8
                    color: root.colors.ink
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.Heading
                }
                Rectangle {
                    width: parent.width
                    height: 3
                    color: root.colors.ink
                }
            }

            Text {
                visible: text !== ""
                width: parent.width
                text: root.session.versionLine
                textFormat: Text.PlainText
                font: Deck.caption
                color: root.colors.muted
                wrapMode: Text.Wrap
            }

            Note {
                visible: text !== "" && !root.session.hasFailed
                text: root.session.stageNote
                textFormat: Text.PlainText
            }

            // What went wrong.
            Card {
                visible: root.session.hasFailed
                title: "What happened"

                TextEdit {
                    width: parent.width
                    text: root.session.message
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    font: Deck.body
                    color: root.colors.ink
                    wrapMode: TextEdit.Wrap
                }
            }
            Note {
                visible: root.session.hasFailed
                text: root.session.stageNote
                textFormat: Text.PlainText
            }

            // Progress.
            Card {
                visible: root.session.showsProgress
                title: root.session.progressTitle

                Column {
                    width: parent.width
                    spacing: 8

                    ProgressBar {
                        id: bar
                        width: parent.width
                        from: 0
                        to: 1
                        value: Math.max(0, root.session.fraction)
                        indeterminate: root.session.fraction < 0
                        background: Rectangle {
                            implicitHeight: 6
                            color: root.colors.hairline
                        }
                        contentItem: Item {
                            implicitHeight: 6
                            Rectangle {
                                visible: !bar.indeterminate
                                width: bar.visualPosition * parent.width
                                height: parent.height
                                color: Deck.six.volume
                            }
                            Rectangle {
                                id: sweep
                                visible: bar.indeterminate
                                width: parent.width / 4
                                height: parent.height
                                color: Deck.six.volume
                                XAnimator on x {
                                    running: bar.indeterminate && root.visible
                                    from: 0
                                    to: bar.width - sweep.width
                                    duration: 1100
                                    loops: Animation.Infinite
                                }
                            }
                        }
                    }
                    Text {
                        width: parent.width
                        text: root.session.progressLine
                        textFormat: Text.PlainText
                        font: Deck.monoSmall
                        color: root.colors.muted
                        wrapMode: Text.Wrap
                    }
                }
            }

            // The release notes: one card per section, scrolling past 290.
            ScrollFade {
                id: notes
                visible: root.session.noteSections.length > 0
                width: parent.width
                height: visible ? root.session.listHeight(cards.implicitHeight) : 0
                color: root.colors.bezel
                fadeHeight: 84
                cue: root.colors.muted

                Column {
                    id: cards
                    width: notes.width - 15
                    spacing: 12

                    Repeater {
                        model: root.session.noteSections

                        NotesCard {
                            required property var modelData
                            heading: modelData.heading

                            Column {
                                width: parent.width
                                spacing: 6

                                Repeater {
                                    model: modelData.items

                                    Row {
                                        required property string modelData
                                        width: parent.width
                                        spacing: 9

                                        Rectangle {
                                            y: 8
                                            width: 6
                                            height: 1
                                            color: root.colors.ink
                                        }
                                        Text {
                                            width: parent.width - 15
                                            text: modelData
                                            textFormat: Text.StyledText
                                            font: Deck.body
                                            color: root.colors.muted
                                            linkColor: root.colors.ink
                                            wrapMode: Text.Wrap
                                            onLinkActivated: link => Qt.openUrlExternally(link)
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            // In place of notes.
            Row {
                visible: root.session.notesFallback !== ""
                spacing: 8

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.session.notesFallback
                    textFormat: Text.PlainText
                    font: Deck.caption
                    color: root.colors.muted
                }
                LinkButton {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.session.notesLinkText !== ""
                    text: root.session.notesLinkText
                    color: root.colors.ink
                    onClicked: root.session.openNotes()
                }
            }

            // The footer.
            Item {
                width: parent.width
                height: footer.implicitHeight + 4
                visible: buttons.count > 0 || root.session.footerLink

                EqualWidthGroup { id: footerWidth }

                Row {
                    id: footer
                    y: 4
                    width: parent.width
                    spacing: 8

                    LinkButton {
                        id: notesLink
                        anchors.verticalCenter: parent.verticalCenter
                        visible: root.session.footerLink
                        text: "Release notes ↗"
                        color: root.colors.ink
                        onClicked: root.session.openNotes()
                    }
                    Item {
                        width: footer.width - (notesLink.visible ? notesLink.width + footer.spacing : 0) - buttonRow.width - footer.spacing
                        height: 1
                    }
                    Row {
                        id: buttonRow
                        spacing: 8

                        Repeater {
                            id: buttons
                            model: root.session.buttons

                            VanesButton {
                                required property var modelData
                                text: modelData.label
                                kind: modelData.primary ? "primary" : "secondary"
                                equalWidth: footerWidth
                                onClicked: root.session.press(modelData.action)
                            }
                        }
                    }
                }
            }
        }
    }

    // Escape answers the secondary button, Return the primary one.
    Shortcut {
        sequences: [StandardKey.Cancel]
        onActivated: {
            const list = root.session.buttons
            for (let i = 0; i < list.length; ++i)
                if (!list[i].primary) { root.session.press(list[i].action); return }
        }
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        onActivated: {
            const list = root.session.buttons
            for (let i = 0; i < list.length; ++i)
                if (list[i].primary) { root.session.press(list[i].action); return }
        }
    }
}
