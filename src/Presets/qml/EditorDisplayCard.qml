import QtQuick
import Deck
import Lumivane.Settings

// One display's card in the preset editor: its level rows, and the mute and input the preset sets.
Card {
    id: root

    required property QtObject editor
    // One entry of the editor's cards.
    required property var card

    objectName: "displayCard-" + card.key
    title: card.title
    caption: card.note

    Repeater {
        model: root.card.levels

        LevelRow {
            required property var modelData
            dark: root.dark
            editor: root.editor
            key: root.card.key
            level: modelData.level
            label: modelData.label
            symbol: modelData.symbol
            tint: modelData.tint === "contrast" ? Deck.six.contrast : modelData.tint === "volume" ? Deck.six.volume : Deck.six.brightness
            current: modelData.current
        }
    }

    VanesCheckbox {
        objectName: "muteRow"
        visible: root.card.showMute
        dark: root.dark
        text: "Mute its speakers"
        checked: true
        onToggled: {
            root.editor.setMute(root.card.key, checked)
            checked = true
        }
    }

    VanesCheckbox {
        objectName: "inputBox"
        visible: root.card.showInputBox
        dark: root.dark
        text: "Switch its source"
        checked: true
        onToggled: {
            if (!checked)
                root.editor.removeInput(root.card.key)
            checked = true
        }
    }

    Loader {
        width: parent ? parent.width : 0
        active: root.card.showInputPicker
        visible: active
        sourceComponent: FieldRow {
            dark: root.dark
            label: "Source"

            VanesMenu {
                width: 240
                // Level with the label: the menu's text sits in the middle of its face.
                baselineOffset: Math.round(height / 2 + 4)
                dark: root.dark
                menu: root.editor.inputMenu(root.card.key)
            }
        }
    }
}
