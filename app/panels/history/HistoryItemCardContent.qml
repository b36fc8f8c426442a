// Components here reach outer ids; binding them to this file (ComponentBehavior: Bound)
// would make Qt 6.4's Loader refuse to build them, so the lint allows the access.
// qmllint disable unqualified
import QtQuick
import Tavrilune.Design
import Tavrilune.History

// The inside of any history card, chosen by the item's case: a record or folder member,
// a todo, a QR code or a folder. It fills the frame its host gives it and has no input
// of its own.
Item {
    id: root

    // The list model's card value and item case of the item.
    property var card: ({})
    property string itemCase: "record"
    // A folder card's popover is open.
    property bool isFolderOpen: false
    // Pictures not yet decoded wait while set.
    property bool deferImageLoads: false
    // What the card shows changed after it was first drawn (a picture of the card,
    // kept to move it cheaply, is then out of date).
    signal shownChanged()

    Loader {
        id: content
        anchors.fill: parent
        onLoaded: root.shownChanged()
        sourceComponent: root.itemCase === "todo" ? todoContent
                       : root.itemCase === "qrCode" ? qrCodeContent
                       : root.itemCase === "group" ? groupContent : recordContent
    }

    Connections {
        target: content.item
        function onShownChanged() { root.shownChanged() }
    }

    Component {
        id: recordContent
        HistoryCardContent {
            card: root.card
            deferImageLoads: root.deferImageLoads
        }
    }

    Component {
        id: todoContent
        TodoCardContent { card: root.card }
    }

    Component {
        id: qrCodeContent
        QRCodeCardContent {
            card: root.card
            deferImageLoads: root.deferImageLoads
        }
    }

    Component {
        id: groupContent
        GroupCardContent {
            card: root.card
            isExpanded: root.isFolderOpen
            deferImageLoads: root.deferImageLoads
        }
    }
}
