import QtQuick
import Deck
import Lumivane.Panel

// One card per connected display with live sliders; a display that takes no commands says why and how
// to fix it. With no display, or one that does not answer, it offers to check again.
Column {
    id: root

    required property QtObject view
    readonly property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)

    spacing: 16

    // One level's slider; every move goes to the view with the card's display.
    component Level: VaneSlider {
        required property string key
        required property string level
        width: parent ? parent.width : implicitWidth
        dark: root.dark
        drag: root.view.newSliderDrag()
        onLevelSet: value => root.view.setLevel(key, level, value)
    }

    Card {
        objectName: "noDisplaysCard"
        visible: root.view.cards.length === 0
        title: "No Displays Found"
        caption: root.view.texts.noDisplaysCaption

        VanesButton {
            text: "Check Displays Again"
            kind: "primary"
            onClicked: root.view.checkDisplaysAgain()
        }

        Text {
            objectName: "noDisplaysCheckNote"
            visible: text !== ""
            text: root.view.checkNote
            textFormat: Text.PlainText
            font: Deck.caption
            color: root.colors.muted
        }
    }

    // By count, so that a card, and the slider being dragged on it, stays while its display's levels change.
    Repeater {
        model: root.view.cards.length

        delegate: Card {
            id: card
            required property int index
            readonly property var modelData: root.view.cards[index] ?? ({})
            objectName: "tryItCard-" + modelData.key
            title: modelData.title
            caption: modelData.caption
            readout: modelData.readout

            Level {
                objectName: "slider-brightness"
                visible: card.modelData.controllable
                key: card.modelData.key
                level: "brightness"
                symbol: "sun.max"
                label: "Brightness"
                value: card.modelData.brightness
                tint: Deck.six.brightness
            }
            Level {
                objectName: "slider-contrast"
                visible: card.modelData.controllable && card.modelData.hasContrast
                key: card.modelData.key
                level: "contrast"
                symbol: "circle.righthalf.filled"
                label: "Contrast"
                value: card.modelData.contrast
                tint: Deck.six.contrast
            }
            Level {
                objectName: "slider-volume"
                visible: card.modelData.controllable && card.modelData.hasVolume
                key: card.modelData.key
                level: "volume"
                symbol: "hifispeaker"
                label: "Speakers"
                value: card.modelData.volume
                tint: Deck.six.volume
            }
            Text {
                objectName: "remedy"
                width: parent.width
                visible: !card.modelData.controllable && card.modelData.remedy !== ""
                text: card.modelData.remedy
                textFormat: Text.StyledText
                font: Deck.caption
                color: root.colors.muted
                linkColor: root.colors.ink
                wrapMode: Text.Wrap
                onLinkActivated: link => root.view.openLink(link)
            }
        }
    }

    Row {
        visible: root.view.cards.length > 0 && root.view.checkAgainBelow
        spacing: 12

        VanesButton {
            objectName: "checkAgainBelow"
            anchors.verticalCenter: parent.verticalCenter
            text: "Check Displays Again"
            kind: "primary"
            onClicked: root.view.checkDisplaysAgain()
        }

        Text {
            objectName: "checkAgainNote"
            anchors.verticalCenter: parent.verticalCenter
            text: root.view.checkNote
            textFormat: Text.PlainText
            font: Deck.caption
            color: root.colors.muted
        }
    }
}
