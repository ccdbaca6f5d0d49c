import QtQuick
import Deck

// A section's footer: the report's buttons in order, a flexible space where the list has one, every
// label sharing one width. Escape, Return and Ctrl+Return press the button that carries them.
Item {
    id: root

    required property QtObject report
    required property EqualWidthGroup group

    // The buttons before the flexible space, and those after it.
    readonly property var leading: split(true)
    readonly property var trailing: split(false)

    // The labels share one width while that leaves room for all of them; a footer of long labels takes
    // each at its own width rather than run off the sheet.
    readonly property int buttonCount: leading.length + trailing.length
    readonly property bool roomy: buttonCount * (group.width + 24) + buttonCount * 8 <= width

    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(before.implicitHeight, after.implicitHeight)

    function split(first) {
        const buttons = root.report.footer
        let space = -1
        for (let i = 0; i < buttons.length; ++i) {
            if (buttons[i].action === "") {
                space = i
                break
            }
        }
        if (space < 0)
            return first ? [] : buttons
        return first ? buttons.slice(0, space) : buttons.slice(space + 1)
    }

    function press(shortcut) {
        const buttons = root.report.footer
        for (let i = 0; i < buttons.length; ++i) {
            if (buttons[i].shortcut === shortcut && buttons[i].enabled) {
                root.report.trigger(buttons[i].action)
                return
            }
        }
    }
    function carries(shortcut) {
        const buttons = root.report.footer
        for (let i = 0; i < buttons.length; ++i) {
            if (buttons[i].shortcut === shortcut && buttons[i].enabled)
                return true
        }
        return false
    }

    Shortcut {
        sequences: [StandardKey.Cancel]
        enabled: root.carries("cancel")
        onActivated: root.press("cancel")
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: root.carries("default")
        onActivated: root.press("default")
    }
    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: root.carries("send")
        onActivated: root.press("send")
    }

    Row {
        id: before
        spacing: 8

        Repeater {
            model: root.leading
            delegate: footerButton
        }
    }
    Row {
        id: after
        anchors.right: parent.right
        spacing: 8

        Repeater {
            model: root.trailing
            delegate: footerButton
        }
    }

    Component {
        id: footerButton

        VanesButton {
            id: button

            required property var modelData
            objectName: "footer-" + modelData.action
            // Send, while the report is on its way: a small spinner before "Sending…".
            readonly property bool busy: modelData.action === "send" && root.report.phase === "sending"
            text: modelData.label
            kind: modelData.kind
            enabled: modelData.enabled
            equalWidth: root.roomy ? root.group : null
            leftPadding: busy ? 12 + 11 + 6 : 12
            onClicked: root.report.trigger(modelData.action)

            DeckIcon {
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 11
                height: 11
                visible: button.busy
                name: "arrow.clockwise"
                color: button.colors.muted
                RotationAnimator on rotation {
                    running: button.busy
                    from: 0
                    to: 360
                    duration: 900
                    loops: Animation.Infinite
                }
            }
        }
    }
}
