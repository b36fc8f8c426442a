import QtQuick
import Tavrilune.Design
import Tavrilune.Collage

// One slot of the canvas, wired to the panel: its image (a 768-pixel preview), the
// placeholder while it has none, the swap handle and the remove button, the gestures
// that pan and zoom the image, and the drops a slot takes. While Space is held it takes
// no pointer input at all.
Item {
    id: root

    required property CollagePanelModel panel
    required property int slotID
    // Preview points, the radius already cut to half the shorter side.
    property real cornerRadius: 0
    property real borderWidth: 0
    property color borderColor: "white"
    // The canvas in this slot's points and its corner radius.
    property rect canvasRect
    property real canvasCornerRadius: 0

    readonly property bool interactionsEnabled: !panel.isSpacePressed
    readonly property var slotImage: panel.slotImages[String(slotID)]
    readonly property bool hasAssignment: slotImage !== undefined
    readonly property var placement: panel.slotPlacements[String(slotID)]
    readonly property bool isSelected: panel.selectedSlotID === slotID
    readonly property bool isHovering: hover.hovered
    readonly property bool canGesture: interactionsEnabled && cell.hasImage
    readonly property real shortSide: Math.min(width, height)

    enabled: interactionsEnabled

    readonly property string help: cell.hasImage ? "拖动调整位置，捏合或滚轮缩放"
                                                 : hasAssignment ? (loader.isFinal ? "图片缺失" : "加载中")
                                                                 : "点击左侧图片填入，或从文件管理器拖入图片"
    // A tooltip still waiting out its delay keeps the text it was asked to show, and
    // would show the help of an image already removed: when what the slot holds
    // changes, the old tooltip goes and the new text comes after the usual delay.
    property bool helpShowable: true
    onHelpChanged: {
        helpShowable = false
        // Once the tooltip's own text has followed.
        Qt.callLater(() => root.helpShowable = true)
    }

    AppToolTip.text: help
    AppToolTip.visible: isHovering && !pan.active && helpShowable
    AppToolTip.delay: 800

    AsyncImagePreview {
        id: loader
        objectName: "slotImageLoader"
        width: 0
        height: 0
        path: root.hasAssignment ? root.slotImage.path : ""
        maxPixelSize: 768
        active: true
    }

    Rectangle {
        objectName: "emptyPlaceholder"
        anchors.fill: parent
        radius: root.cornerRadius
        visible: !cell.hasImage
        color: root.isHovering || root.isSelected ? Theme.opacity(Theme.accent, 0.06) : "transparent"

        Column {
            anchors.centerIn: parent
            spacing: Units.spacingS

            Item {
                objectName: "placeholderBadge"
                anchors.horizontalCenter: parent.horizontalCenter
                readonly property real side: root.hasAssignment ? 14 : (root.shortSide < 72 ? 24 : 32)
                width: side
                height: side

                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    visible: !root.hasAssignment
                    color: root.isSelected ? Theme.opacity(Theme.accent, 0.14) : Theme.bgHighlight
                }

                SymbolImage {
                    anchors.centerIn: parent
                    readonly property real side: root.hasAssignment ? 14 : (root.shortSide < 72 ? 12 : 16)
                    width: side
                    height: side
                    pointSize: side
                    name: root.hasAssignment ? (loader.isFinal ? "photo.badge.exclamationmark" : "photo") : "plus"
                    color: root.hasAssignment ? Theme.textDim : (root.isSelected ? Theme.accent : Theme.textMuted)
                }
            }

            Text {
                objectName: "placeholderCaption"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.shortSide >= 72
                text: root.hasAssignment ? (loader.isFinal ? "图片缺失" : "加载中") : "格子 " + (root.slotID + 1)
                font: ControlStyle.systemFont(10, "medium")
                color: Theme.textDim
            }
        }
    }

    CollageSlotCell {
        id: cell
        objectName: "slotCell"
        anchors.fill: parent
        image: loader.image
        zoom: root.placement ? root.placement.zoom : 1
        offsetX: root.placement ? root.placement.offsetX : 0
        offsetY: root.placement ? root.placement.offsetY : 0
        cornerRadius: root.cornerRadius
        borderWidth: root.borderWidth
        borderColor: root.borderColor
        isSelected: root.isSelected
        isDragTarget: root.panel.dragOverSlotID === root.slotID
        isHovering: root.isHovering
        isDraggingImage: pan.active
        accentColor: Theme.accent
        outlineColor: Theme.border
        canvasRect: root.canvasRect
        canvasCornerRadius: root.canvasCornerRadius
        onSelectRequested: root.panel.selectSlot(root.slotID)
        onPlacementRequested: (zoom, offsetX, offsetY) => root.panel.setSlotPlacement(root.slotID, zoom, offsetX, offsetY)
    }

    ScrollWheelZoomCatcher {
        objectName: "slotWheelCatcher"
        anchors.fill: parent
        visible: root.canGesture
        onScroll: (delta) => cell.wheel(delta)
    }

    HoverHandler {
        id: hover
    }

    // Takes the press, so that the canvas under the slot does not clear the selection.
    TapHandler {
        gesturePolicy: TapHandler.WithinBounds
        onTapped: root.panel.selectSlot(root.slotID)
    }

    DragHandler {
        id: pan
        objectName: "imagePan"
        target: null
        dragThreshold: 2
        enabled: root.canGesture
        onTranslationChanged: if (active) cell.pan(Qt.point(translation.x, translation.y))
        onActiveChanged: if (!active) cell.endPan()
    }

    PinchHandler {
        id: pinch
        objectName: "imagePinch"
        target: null
        enabled: root.canGesture
        onActiveScaleChanged: if (active) cell.pinch(activeScale)
        onActiveChanged: if (!active) cell.endPinch()
    }

    DropArea {
        objectName: "slotDropArea"
        anchors.fill: parent
        onEntered: (drag) => {
            if (!drag.hasUrls && !drag.hasText) {
                drag.accepted = false
                return
            }
            if (root.interactionsEnabled) root.panel.setDragTarget(root.slotID, true)
        }
        onExited: root.panel.setDragTarget(root.slotID, false)
        onDropped: (drop) => {
            if (!root.interactionsEnabled) {
                drop.accepted = false
                return
            }
            drop.accept(Qt.CopyAction)
            root.panel.setDragTarget(root.slotID, false)
            root.panel.dropOnSlot(drop.urls, drop.text, root.slotID)
        }
    }

    CollageSlotBadge {
        id: handle
        objectName: "swapHandle"
        x: 6
        y: 6
        systemName: "arrow.up.and.down.and.arrow.left.and.right"
        pointSize: 10
        help: "拖到另一个格子以交换"
        shown: cell.hasImage && (root.isHovering || root.isSelected) && root.interactionsEnabled && !pan.active

        Drag.dragType: Drag.Automatic
        Drag.supportedActions: Qt.MoveAction | Qt.CopyAction
        Drag.mimeData: ({"text/plain": "collage-slot:" + root.slotID})

        DragHandler {
            id: handleDrag
            target: null
            grabPermissions: PointerHandler.CanTakeOverFromAnything
            // Started from here, not bound: the drag runs an event loop of its own, in
            // which the handler lets go, and ends itself when it is over.
            onActiveChanged: if (active) handle.Drag.active = true
        }
    }

    CollageSlotBadge {
        objectName: "removeButton"
        anchors.right: parent.right
        anchors.rightMargin: 6
        y: 6
        systemName: "xmark"
        pointSize: 9
        help: "移除图片"
        shown: root.hasAssignment && root.isHovering && root.interactionsEnabled && !pan.active
        onActivated: root.panel.removeImage(root.slotID)
    }
}
