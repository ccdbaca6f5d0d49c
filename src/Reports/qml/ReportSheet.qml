import QtQuick
import QtQuick.Templates as T
import Deck

// The report window's sheet: the dark masthead, then the section for the report's phase (writing and
// sending share one), each a head, a card, sometimes a note, and the footer at the bottom.
Rectangle {
    id: root

    required property QtObject report
    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)

    implicitWidth: 580
    implicitHeight: 500
    color: colors.bezel

    EqualWidthGroup {
        id: footerWidth
    }

    Rectangle {
        id: masthead
        width: parent.width
        height: 34
        color: Deck.screen

        Row {
            x: 18
            anchors.verticalCenter: parent.verticalCenter
            spacing: 9

            // The mark, painted here by the window's owner.
            Item {
                objectName: "markSlot"
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 18
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.report.appName
                textFormat: Text.PlainText
                font: Deck.font(14, Font.Bold)
                color: Deck.live
            }
        }
    }

    Loader {
        id: section
        objectName: "section"
        x: 26
        y: masthead.height + 20
        width: parent.width - 52
        height: parent.height - y - 22
        sourceComponent: {
            switch (root.report.phase) {
            case "sent": return sent
            case "saved": return saved
            case "emailed": return emailed
            case "failed": return failed
            default: return writing
            }
        }
    }

    // A section's parts from the top down, with the footer held at the bottom.
    component Section: Item {
        id: frame
        default property alias content: column.data
        property alias footer: footerHolder.data

        Column {
            id: column
            width: parent.width
            spacing: 14
        }
        Item {
            id: footerHolder
            anchors.bottom: parent.bottom
            width: parent.width
            height: childrenRect.height
        }
    }

    // Text from the card's caption place, never read as markup: the endpoint's words go here.
    component Why: Text {
        width: parent ? parent.width : implicitWidth
        textFormat: Text.PlainText
        font: Deck.caption
        color: root.colors.muted
        wrapMode: Text.Wrap
    }

    component Body: Text {
        width: parent ? parent.width : implicitWidth
        textFormat: Text.PlainText
        font: Deck.body
        color: root.colors.ink
        wrapMode: Text.Wrap
    }

    Component {
        id: writing

        Section {
            ReportHead {
                title: "What happened?"
            }
            Card {
                title: "What you saw"
                caption: "What you were doing, what you expected, and what " + root.report.appName + " did instead."

                Rectangle {
                    width: parent.width
                    height: 176
                    color: root.colors.well
                    border.width: 1
                    border.color: Qt.rgba(root.colors.ink.r, root.colors.ink.g, root.colors.ink.b, 0.55)

                    Text {
                        x: 9
                        y: 8
                        width: parent.width - 18
                        visible: editor.text.length === 0
                        text: "EX: My Dell's brightness slider moves, but the screen stays the same."
                        textFormat: Text.PlainText
                        font: Deck.body
                        color: root.colors.placeholder
                        wrapMode: Text.Wrap
                    }

                    Flickable {
                        id: scroller
                        anchors.fill: parent
                        anchors.margins: 1
                        clip: true
                        contentWidth: width
                        contentHeight: editor.implicitHeight
                        boundsBehavior: Flickable.StopAtBounds

                        T.TextArea.flickable: T.TextArea {
                            id: editor
                            objectName: "editor"
                            text: root.report.text
                            font: Deck.body
                            color: root.colors.ink
                            selectionColor: root.colors.ink
                            selectedTextColor: root.colors.well
                            leftPadding: 8
                            rightPadding: 8
                            topPadding: 7
                            bottomPadding: 7
                            wrapMode: TextEdit.Wrap
                            textFormat: TextEdit.PlainText
                            enabled: root.report.phase !== "sending"
                            background: null
                            Accessible.name: "What happened"
                            onTextChanged: if (text !== root.report.text) root.report.text = text
                            Component.onCompleted: {
                                cursorPosition = length
                                forceActiveFocus()
                            }
                        }
                    }
                }
            }
            Note {
                text: "Goes with it: the app's version, your system's version, your computer's model, a random install id, and the app's own log of which displays it found and what it set on them."
            }

            footer: Column {
                width: parent.width
                spacing: 8

                VanesCheckbox {
                    objectName: "consent"
                    text: "Send this report to " + root.report.appName + " over the internet"
                    // Without an endpoint there is nothing to consent to: the note says why instead.
                    visible: root.report.canPost
                    checked: root.report.sendingAllowed
                    onToggled: root.report.sendingAllowed = checked
                }
                Note {
                    visible: !root.report.canPost
                    text: "This copy of " + root.report.appName + " has no report address, so it can't send reports. Save the report as a file, copy it, or email it."
                }
                ReportFooter {
                    report: root.report
                    group: footerWidth
                }
            }
        }
    }

    Component {
        id: sent

        Section {
            ReportHead {
                title: "Sent"
            }
            Card {
                title: "Your report number"
                caption: "Quote it if you write to us about this report."

                Item {
                    width: parent.width
                    height: Math.max(number.height, copy.height)

                    Readout {
                        id: number
                        anchors.verticalCenter: parent.verticalCenter
                        value: root.report.reportID
                    }
                    VanesButton {
                        id: copy
                        objectName: "copyID"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.report.copied ? "Copied" : "Copy"
                        onClicked: root.report.copyReportID()
                    }
                }
            }
            Note {
                text: "Thanks. It goes straight to the person building " + root.report.appName + ", with the log that explains it."
            }

            footer: ReportFooter {
                report: root.report
                group: footerWidth
            }
        }
    }

    Component {
        id: emailed

        Section {
            ReportHead {
                title: root.report.emailedTitle
            }
            Card {
                title: "Your report"
                caption: root.report.emailedCaption

                Readout {
                    objectName: "emailedFile"
                    value: root.report.fileShown
                }
            }
            Note {
                text: root.report.emailedNote
            }

            footer: ReportFooter {
                report: root.report
                group: footerWidth
            }
        }
    }

    Component {
        id: saved

        Section {
            ReportHead {
                title: root.report.savedTitle
            }
            Card {
                objectName: "savedCard"
                title: root.report.savedCardTitle

                Why {
                    text: root.report.why
                }
                Body {
                    objectName: "savedBody"
                    text: root.report.savedBody
                }
                Readout {
                    objectName: "savedFile"
                    value: root.report.fileShown
                }
            }

            footer: ReportFooter {
                report: root.report
                group: footerWidth
            }
        }
    }

    Component {
        id: failed

        Section {
            ReportHead {
                title: "Not sent"
            }
            Card {
                title: "What you wrote is kept"

                Why {
                    text: root.report.why
                }
                Body {
                    text: root.report.copyHint
                }
            }

            footer: ReportFooter {
                report: root.report
                group: footerWidth
            }
        }
    }
}
