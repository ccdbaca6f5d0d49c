import QtQuick
import QtQuick.Templates as T

// A tip drawn as the desktop's are, black on white in a dark outline, centred 3 points above its parent.
// Each is its own, so Escape still reaches the window while one shows. Drawn here rather than by a style,
// so a window with tips loads no style's plugins.
T.ToolTip {
    id: tip

    x: parent ? (parent.width - implicitWidth) / 2 : 0
    y: -implicitHeight - 3
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
        implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
        implicitContentHeight + topPadding + bottomPadding)
    margins: 6
    padding: 6
    closePolicy: T.Popup.NoAutoClose

    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        font: tip.font
        wrapMode: Text.Wrap
        color: "#000000"
    }

    background: Rectangle {
        color: "#ffffff"
        border.color: "#353637"
    }
}
