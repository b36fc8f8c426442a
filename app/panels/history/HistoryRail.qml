// Components here reach outer ids; binding them to this file (ComponentBehavior: Bound)
// would make Qt 6.4's Loader refuse to build them, so the lint allows the access.
// qmllint disable unqualified
import QtQuick
import Tavrilune.Design
import Tavrilune.History

// The card panel's body: one horizontal strip of square cards over the model's keyed
// list, or the filter's empty state. It keeps no state; a click, double click or right
// click on a card goes to the controller, which also tells it where to scroll.
Item {
    id: root

    required property HistoryPanelController panel
    readonly property HistoryPanelViewModel model: panel.model
    readonly property ListView list: cards
    readonly property real cardSide: 176
    // The place of the card under the pointer, from where the pointer rests over the rail
    // and where the list stands now: a card that moves under a resting pointer or away
    // from it follows at once, and a reused slot takes no hover from its former card.
    readonly property int hoveredIndex: {
        if (!railHover.hovered) return -1
        const at = railHover.point.position
        if (Math.abs(at.y - cards.y - cards.height / 2) > cardSide / 2) return -1
        return cards.indexAt(cards.contentX + at.x - cards.x, cards.contentY + at.y - cards.y)
    }

    ChromeBackdrop {
        anchors.fill: parent
        level: "base"
    }

    HoverHandler { id: railHover }

    RailScroller {
        id: scroll
        objectName: "railScroll"
        list: cards
        selectionMilliseconds: root.panel.selectionScrollMilliseconds
    }

    Connections {
        target: root.panel
        function onRailScrollRequested(index, isNewResults) { scroll.centre(index, isNewResults) }
        function onRailPlaceRequested(index) { scroll.place(index) }
    }

    ListView {
        id: cards
        objectName: "railList"
        anchors.fill: parent
        orientation: ListView.Horizontal
        spacing: Units.spacingXL
        leftMargin: 20
        rightMargin: 20
        boundsBehavior: Flickable.StopAtBounds
        // About two cards beyond each edge are made ahead of a scroll.
        cacheBuffer: 2 * (root.cardSide + spacing)
        // Slots that scroll out are kept for the cards that scroll in: refilling a slot
        // costs far less than making one.
        reuseItems: true
        // A notch of the mouse wheel moves one card.
        readonly property real wheelNotchStep: root.cardSide + spacing
        visible: count > 0
        model: root.model.items

        // After the last card of a full window: older records are found by searching.
        footer: Item {
            width: windowNote.visible ? root.cardSide + cards.spacing : 0
            height: cards.height

            Text {
                id: windowNote
                objectName: "windowLimitNote"
                visible: text !== ""
                x: cards.spacing
                width: root.cardSide
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.model.windowLimitNote
                font: ControlStyle.systemFont(11, "medium")
                color: Theme.textMuted
            }
        }

        delegate: Item {
            id: slot

            required property int index
            required property string key
            required property string itemCase
            required property var card
            required property var checkState
            required property var groupColors

            readonly property ListView view: ListView.view
            readonly property bool isInViewport: x + width > view.contentX && x < view.contentX + view.width
            readonly property bool folderPresented: key === root.model.folderAnchorKey

            objectName: "railCard"
            width: root.cardSide
            height: view.height

            onIsInViewportChanged: if (isInViewport) root.panel.cardEnteredView(key)
            Component.onCompleted: if (isInViewport) root.panel.cardEnteredView(key)
            // A slot taken from the pool for another card.
            ListView.onReused: if (isInViewport) root.panel.cardEnteredView(key)

            // The card is drawn live, never kept as a picture: Qt's software renderer shows a
            // layer of a reused slot as its former card, and a new layer one frame late.
            HistoryCard {
                id: cardView
                objectName: "historyCard"
                anchors.centerIn: parent
                width: root.cardSide
                height: root.cardSide
                card: slot.card
                itemCase: slot.itemCase
                isSelected: slot.key === root.model.selectedKey
                isHovering: slot.index === root.hoveredIndex
                groupColors: slot.groupColors ?? []
                checkState: slot.checkState
                isFolderOpen: slot.itemCase === "group" && slot.key === root.model.openFolderKey
                // A card the selection's scroll only passes decodes no picture.
                deferImageLoads: scroll.isMoving
            }

            // The whole square takes the pointer, transparent corners included. What a click
            // acts on is the record the list holds at this slot's place when it comes.
            MouseArea {
                objectName: "cardInput"
                anchors.fill: cardView
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onPressed: (mouse) => {
                    if (mouse.button === Qt.RightButton) root.panel.showContextMenu(slot.index)
                }
                onClicked: (mouse) => {
                    if (mouse.button === Qt.LeftButton) root.panel.click(slot.index, mouse.modifiers)
                }
                onDoubleClicked: (mouse) => {
                    if (mouse.button === Qt.LeftButton) root.panel.doubleClick(slot.index, mouse.modifiers)
                }
            }

            // The open folder's popover hangs from this card, its arrow on the panel's
            // arrow edge, in a window of its own that follows the card as the rail
            // scrolls. It stands clear of the drawer, whose header it would cover.
            Loader {
                objectName: "folderPopoverSlot"
                active: slot.folderPresented
                sourceComponent: Item {
                    Component.onCompleted: root.panel.presentFolder(cardView, root.panel.folderArrowEdge, true)
                    Component.onDestruction: root.panel.withdrawFolder(cardView)

                    Connections {
                        target: slot.view
                        function onContentXChanged() { root.panel.followFolder(cardView) }
                    }
                }
            }
        }
    }

    PanelEmptyState {
        objectName: "emptyState"
        visible: cards.count === 0
        x: 20
        y: 12
        width: 360
        minHeight: Math.max(root.height - 24, 120)
        systemName: root.model.emptyState.symbol
        title: root.model.emptyState.title
        detail: root.model.emptyState.detail
    }
}
