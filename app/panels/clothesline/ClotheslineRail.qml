// The view's header and footer reach outer ids; binding them to this file (ComponentBehavior:
// Bound) would make Qt 6.4's views refuse to build them, so the lint allows the access.
// qmllint disable unqualified
import QtQuick
import Tavrilune.Design
import Tavrilune.History

// The rail: the rod from end to end with one hanging card per item, built only where the
// cards come into view, or the rod alone with the filter's empty card. New results
// scroll to the first card, a selection from the keyboard to its card; each showing
// starts at the selected card, the first one from the beginning of the rod.
Item {
    id: root

    required property ClotheslinePanelController panel
    readonly property HistoryPanelViewModel model: panel.model
    readonly property ListView list: cards
    readonly property bool isEmpty: cards.count === 0

    RailScroller {
        id: scroll
        objectName: "railScroll"
        list: cards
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
        boundsBehavior: Flickable.StopAtBounds
        visible: !root.isEmpty
        // About two cards beyond each edge are made ahead of a scroll.
        cacheBuffer: 2 * ClotheslineMetrics.cardPitch
        // A notch of the mouse wheel moves one card.
        readonly property real wheelNotchStep: ClotheslineMetrics.cardPitch
        // Slots that scroll out are kept for the cards that scroll in: refilling a slot
        // costs far less than making one.
        reuseItems: true
        model: root.model.items

        header: ClotheslineRodEnd { isLeading: true }
        footer: ClotheslineRodEnd { isLeading: false }

        delegate: ClotheslineSlot {
            objectName: "railSlot"
            panel: root.panel
            isNearEnd: index >= cards.count - Math.min(8, cards.count)
        }
    }

    Item {
        objectName: "emptyRail"
        anchors.fill: parent
        visible: root.isEmpty

        ClotheslineRodEnd {
            id: leadingEnd
            isLeading: true
        }

        ClotheslineRodSegment {
            x: leadingEnd.width
            width: parent.width - 2 * leadingEnd.width
            height: parent.height
        }

        ClotheslineRodEnd {
            x: parent.width - width
            isLeading: false
        }

        ClotheslineEmptyCard {
            objectName: "emptyCard"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 13
            symbol: root.model.emptyState.symbol
            title: root.model.emptyState.title
            detail: root.model.emptyState.detail
        }
    }
}
