import QtQuick
import Deck

// The first page: what the product does, how many displays it sees, and three things worth knowing.
Column {
    id: root

    required property QtObject view
    readonly property bool dark: Deck.dark

    spacing: 16

    Card {
        objectName: "productCard"
        title: root.view.texts.productName
        caption: root.view.texts.welcomeCaption
        readout: root.view.found

        Note {
            text: root.view.texts.welcomeNote
        }
    }

    Card {
        title: "Three Things Worth Knowing"

        WelcomeBullet {
            title: "The sliders work now."
            body: root.view.texts.slidersBody
        }
        CardRule {}
        WelcomeBullet {
            title: root.view.texts.accessTitle
            body: root.view.texts.accessBody
        }
        CardRule {}
        WelcomeBullet {
            title: "No account and no analytics."
            body: "Your settings are a plain file you can read in a text editor."
        }
    }
}
