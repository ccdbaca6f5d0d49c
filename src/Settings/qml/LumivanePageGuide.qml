import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Deck

// The "How this page works" sheet over the Settings window: the page's title and summary, its guide
// lines and links to the panes that go with it. Done or Escape closes it; a link first switches the
// page.
Popup {
    id: root

    // The window's state (SettingsView); the guide describes its pane.
    required property QtObject view
    property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)

    // Centred on the window.
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    width: 550
    padding: 28
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape

    background: Rectangle {
        objectName: "guideSheet"
        color: root.colors.bezel
    }

    contentItem: Column {
        spacing: 20

        Row {
            spacing: 12

            Image {
                anchors.verticalCenter: parent.verticalCenter
                width: 42
                height: 32
                sourceSize: Qt.size(126, 96)
                fillMode: Image.PreserveAspectFit
                source: root.view.mark
                smooth: true
                cache: false
            }

            Text {
                objectName: "guideTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: root.view.title
                textFormat: Text.PlainText
                font: Deck.font(12.5, Font.Bold)
                color: root.colors.ink
            }
        }

        Text {
            width: root.availableWidth
            text: root.view.summary
            textFormat: Text.PlainText
            font: Deck.body
            color: root.colors.muted
            wrapMode: Text.Wrap
        }

        Repeater {
            model: root.view.guideLines

            Item {
                required property string modelData
                objectName: "guideLine"
                width: root.availableWidth
                height: lineText.height

                // Level with the first line of text.
                Rectangle {
                    y: 8
                    width: 6
                    height: 1
                    color: root.colors.ink
                }

                Text {
                    id: lineText
                    x: 6 + 12
                    width: parent.width - x
                    text: parent.modelData
                    textFormat: Text.PlainText
                    font: Deck.body
                    color: root.colors.ink
                    wrapMode: Text.Wrap
                }
            }
        }

        Row {
            spacing: 14

            Repeater {
                model: root.view.related

                T.AbstractButton {
                    id: link
                    required property var modelData
                    objectName: "guideLink-" + modelData.name
                    implicitWidth: linkRow.implicitWidth
                    implicitHeight: linkRow.implicitHeight
                    Accessible.name: modelData.title
                    onClicked: root.view.navigate(modelData.name)

                    contentItem: Row {
                        id: linkRow
                        spacing: 3

                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "<u>" + link.modelData.title + "</u>"
                            textFormat: Text.StyledText
                            font: Deck.caption
                            color: root.colors.ink
                        }

                        DeckIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 9
                            height: 9
                            name: "chevron.right"
                            color: root.colors.ink
                        }
                    }
                }
            }
        }

        Item {
            width: root.availableWidth
            height: done.height

            VanesButton {
                id: done
                objectName: "guideDone"
                anchors.right: parent.right
                dark: root.dark
                kind: "primary"
                text: "Done"
                onClicked: root.view.closeGuide()
            }
        }
    }
}
