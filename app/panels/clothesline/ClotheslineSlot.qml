// Components here reach outer ids; binding them to this file (ComponentBehavior: Bound)
// would make Qt 6.4's Loader refuse to build them, so the lint allows the access.
// qmllint disable unqualified
import QtQuick
import Tavrilune.Design
import Tavrilune.History

// One item hanging on the rail: its stretch of rod, its card on a peg, tilted by its own
// state, and the invisible surface over the card that selects, pastes, opens the menu
// and drags the item out. A card lifted out of the rail hangs faint at the lift's tilt.
Item {
    id: slot

    required property int index
    required property string key
    required property string itemCase
    required property var card
    required property var checkState
    required property var groupColors

    required property ClotheslinePanelController panel
    required property bool isNearEnd
    readonly property HistoryPanelViewModel model: panel.model
    readonly property ClotheslineSlotActions actions: panel.slotActions
    readonly property bool isSelected: key === model.selectedKey
    readonly property bool isLifted: key === panel.dragState.liftedKey
    readonly property bool isFolder: itemCase === "group"
    readonly property bool isFolderOpen: isFolder && key === model.openFolderKey
    readonly property bool isFolderAnchor: model.openFolderKey !== "" && key === model.folderAnchorKey
    readonly property bool showsCheckmark: checkState !== undefined && checkState !== null
    readonly property bool isHovering: hover.hovered && !hoverEndedByDrag
    property bool isPressed: false
    // A drag ends the hover its card had; the next move over it starts another.
    property bool hoverEndedByDrag: false

    width: ClotheslineMetrics.cardPitch
    height: ClotheslineMetrics.railHeight

    Accessible.role: Accessible.ListItem
    Accessible.name: card.accessibilityLabel ?? ""
    Accessible.description: isFolder ? "单击或回车打开收藏夹" : "双击粘贴，拖动到其他应用"
    Accessible.selectable: true
    Accessible.selected: isSelected

    ClotheslineSlotState {
        id: tilt
        actions: slot.actions
        key: slot.key
        playsIntro: slot.panel.playsIntro
        isLifted: slot.isLifted
        liftRotation: slot.panel.dragState.liftedRotation
        isSteadied: slot.isHovering || slot.isSelected
        isHovering: slot.isHovering
        isPressed: slot.isPressed
    }

    function cameIntoView() {
        model.cardShown()
        if (isNearEnd) actions.loadMore()
        tilt.playIntroIfNeeded()
    }

    Component.onCompleted: cameIntoView()
    // The rail reuses a slot that left its view for the next item that comes into it:
    // what the pointer did to its former card goes with that card.
    ListView.onReused: {
        isPressed = false
        hoverEndedByDrag = false
        hanging.keepsPicture = true
        cameIntoView()
    }
    ListView.onPooled: hanging.keepsPicture = false

    ClotheslineRodSegment {
        anchors.fill: parent
    }

    ClotheslineHangingCard {
        id: hanging
        objectName: "hangingCard"
        x: (slot.width - width) / 2
        y: ClotheslineMetrics.cardTop - 7
        isSelected: slot.isSelected
        cardScale: tilt.scale
        scaleDuration: tilt.scaleDuration
        scaleEasing: tilt.scaleEasing
        angle: tilt.angle
        fill: slot.card.isColor === true ? slot.card.fillColor : undefined
        edgeColor: slot.card.isColor === true ? Theme.opacity(slot.card.inkColor, 0.28) : undefined
        groupColors: slot.groupColors ?? []
        stackTint: slot.isFolder ? slot.card.folderColor : undefined
        checkState: slot.checkState
        opacity: slot.isLifted ? 0.35 : 1

        Behavior on angle {
            enabled: tilt.motionDuration > 0
            NumberAnimation { duration: tilt.motionDuration; easing.type: tilt.motionEasing }
        }
        Behavior on opacity {
            enabled: Theme.panelShortDuration > 0
            NumberAnimation { duration: Theme.panelShortDuration; easing.type: Theme.panelShortEasing }
        }

        HistoryItemCardContent {
            anchors.fill: parent
            card: slot.card
            itemCase: slot.itemCase
            isFolderOpen: slot.isFolderOpen
            onShownChanged: hanging.repaint()
        }
    }

    ClotheslineDragSourceView {
        id: surface
        objectName: "cardSurface"
        x: (slot.width - width) / 2
        y: ClotheslineMetrics.cardTop
        width: ClotheslineMetrics.cardWidth
        height: ClotheslineMetrics.cardHeight
        clickID: slot.card.id ?? ""
        menuSource: slot.actions
        menuKey: slot.key
        dragSource: slot.actions
        dragKey: slot.key
        // A checked card and a folder never leave the rail.
        dragEnabled: !slot.showsCheckmark && !slot.isFolder
        onSelect: (modifiers) => slot.actions.selectKey(slot.key, modifiers)
        onDoubleTap: slot.actions.activateKey(slot.key)
        onPressChange: (pressed) => slot.isPressed = pressed
        onDragFinished: slot.hoverEndedByDrag = true

        HoverHandler {
            id: hover
            onHoveredChanged: slot.hoverEndedByDrag = false
        }
    }

    // The open folder's popover hangs from this card in a window of its own that
    // follows the card as the rail scrolls.
    Loader {
        objectName: "folderPopoverSlot"
        active: slot.isFolderAnchor
        sourceComponent: Item {
            Component.onCompleted: slot.panel.presentFolder(surface, slot.actions.folderArrowEdge)
            Component.onDestruction: slot.panel.withdrawFolder(surface)

            Connections {
                target: slot.ListView.view
                function onContentXChanged() { slot.panel.followFolder(surface) }
            }
        }
    }
}
