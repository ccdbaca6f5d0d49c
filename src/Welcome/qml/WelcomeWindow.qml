import QtQuick
import QtQuick.Window
import Deck

// The walkthrough window: the dark rail on the left, the page on the right with its step header, its
// scrolling body and the footer. The state and every action are the view's (WelcomeView).
Window {
    id: window

    required property QtObject view
    readonly property bool dark: Deck.dark
    readonly property var colors: Deck.paletteFor(dark)
    readonly property var defaultButton: {
        const buttons = view.footerButtons
        for (let i = 0; i < buttons.length; ++i) {
            if (buttons[i].isDefault)
                return buttons[i]
        }
        return null
    }

    width: 860
    height: 600
    color: colors.bezel
    title: view.texts.windowTitle

    Shortcut {
        sequence: "Escape"
        onActivated: window.close()
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        onActivated: if (window.defaultButton) window.view.press(window.defaultButton.action)
    }

    WelcomeRail {
        id: rail
        objectName: "welcomeRail"
        view: window.view
        height: parent.height
    }

    Item {
        id: side
        x: rail.width
        width: window.width - rail.width
        height: window.height

        PaneHeader {
            id: header
            objectName: "welcomeHeader"
            x: 26
            y: 28
            width: side.width - 52
            dark: window.dark
            kicker: window.view.kicker
            title: window.view.pageTitle
            saved: window.view.saved.visible
        }

        ScrollFade {
            id: scroll
            objectName: "welcomeScroll"
            y: header.y + header.height + 15
            width: side.width
            height: footer.y - y
            color: window.colors.bezel
            fadeHeight: 84
            cue: window.colors.muted

            Item {
                width: parent.width
                height: body.height + 24

                Loader {
                    id: body
                    objectName: "welcomePageBody"
                    x: 26
                    y: 4
                    width: parent.width - 52
                    // Each page opens at its top, wherever the one before was scrolled to.
                    onLoaded: scroll.flickable.contentY = scroll.flickable.originY
                    sourceComponent: {
                        switch (window.view.page) {
                        case "permission": return permissionPage
                        case "tryIt": return tryItPage
                        case "done": return donePage
                        default: return introPage
                        }
                    }
                }
            }
        }

        WelcomeFooter {
            id: footer
            objectName: "welcomeFooter"
            view: window.view
            width: side.width
            y: side.height - height
        }
    }

    Component {
        id: introPage
        WelcomeIntroPage { view: window.view }
    }
    Component {
        id: permissionPage
        PermissionPage { view: window.view }
    }
    Component {
        id: tryItPage
        TryItPage { view: window.view }
    }
    Component {
        id: donePage
        DonePage { view: window.view }
    }
}
