pragma ComponentBehavior: Bound

import QtQuick
import Tavrilune.Design
import Tavrilune.Collage

// The collage's preview in the middle column: the canvas letterboxed to the template's
// ratio with one cell per slot, drawn exactly as the export will be, under a viewport
// that zooms (0.2 to 5) and pans without touching the export; the context bar and the
// zoom controls float on its bottom edge. While Space is held the canvas takes no
// pointer input and a drag pans, a pinch zooms the preview.
Item {
    id: root

    required property CollagePanelModel panel

    readonly property rect canvas: panel.canvasRect
    readonly property var style: panel.collageStyle
    // Style lengths in preview points; radii and borders never scale below zero.
    readonly property real scaleFactor: Math.max(panel.previewScale, 0)
    readonly property real canvasCorner: style.canvasCornerRadius * scaleFactor

    clip: true

    onWidthChanged: panel.canvasColumnSize = Qt.size(width, height)
    onHeightChanged: panel.canvasColumnSize = Qt.size(width, height)
    Component.onCompleted: panel.canvasColumnSize = Qt.size(width, height)

    Rectangle {
        anchors.fill: parent
        color: Theme.bgBase

        TapHandler {
            onTapped: root.panel.selectSlot(-1)
        }
    }

    ViewportScrollZoomCatcher {
        objectName: "viewportWheelCatcher"
        anchors.fill: parent
        isSpacePressed: root.panel.isSpacePressed
        onZoom: (delta) => root.panel.adjustViewportZoom(delta > 0 ? 1.08 : 1 / 1.08)
    }

    Item {
        id: viewport
        objectName: "canvasViewport"
        x: root.canvas.x
        y: root.canvas.y
        width: root.canvas.width
        height: root.canvas.height
        enabled: !root.panel.isSpacePressed

        property real zoom: root.panel.viewportZoom
        property point offset: root.panel.viewportOffset
        Behavior on zoom {
            enabled: root.panel.viewportAnimated && !Theme.reduceMotion
            NumberAnimation { duration: Theme.hoverDuration; easing.type: Theme.hoverEasing }
        }
        Behavior on offset {
            enabled: root.panel.viewportAnimated && !Theme.reduceMotion
            PropertyAnimation { duration: Theme.hoverDuration; easing.type: Theme.hoverEasing }
        }

        // A scale about the canvas's centre, then the translation.
        transform: [
            Scale {
                origin.x: viewport.width / 2
                origin.y: viewport.height / 2
                xScale: viewport.zoom
                yScale: viewport.zoom
            },
            Translate {
                x: viewport.offset.x
                y: viewport.offset.y
            }
        ]

        ChromeShadow {
            anchors.fill: parent
            anchors.margins: -extent
            role: "card"
            corner: root.canvasCorner
            color: Theme.opacity("black", 0.22)
            radius: 18
            offsetY: 6
        }

        CollageCanvasBackground {
            id: background
            objectName: "canvasBackground"
            anchors.fill: parent
            backgroundColor: root.style.backgroundColor
            backgroundAlpha: root.style.backgroundAlpha
            cornerRadius: root.canvasCorner
            image: backgroundLoader.image
        }

        AsyncImagePreview {
            id: backgroundLoader
            width: 0
            height: 0
            path: root.style.backgroundImagePath
            maxPixelSize: 768
            active: true
        }

        Repeater {
            model: root.panel.slotCount

            CollageSlotView {
                required property int index
                readonly property var laidOut: root.panel.laidOutSlots[index]

                objectName: "slot-" + index
                panel: root.panel
                slotID: index
                x: laidOut ? laidOut.x : 0
                y: laidOut ? laidOut.y : 0
                width: laidOut ? Math.max(laidOut.width, 1) : 1
                height: laidOut ? Math.max(laidOut.height, 1) : 1
                cornerRadius: Math.min(root.style.slotCornerRadius * root.scaleFactor, Math.min(width, height) / 2)
                borderWidth: root.style.borderWidth * root.scaleFactor
                borderColor: root.style.borderColor
                canvasRect: Qt.rect(-x, -y, viewport.width, viewport.height)
                canvasCornerRadius: root.canvasCorner
            }
        }
    }

    DragHandler {
        id: viewportPan
        objectName: "viewportPan"
        target: null
        dragThreshold: 1
        enabled: root.panel.isSpacePressed
        onTranslationChanged: if (active) root.panel.panViewport(Qt.point(translation.x, translation.y))
        onActiveChanged: if (!active) root.panel.endViewportPan()
    }

    PinchHandler {
        objectName: "viewportPinch"
        target: null
        enabled: root.panel.isSpacePressed
        onActiveScaleChanged: if (active) root.panel.pinchViewport(activeScale)
        onActiveChanged: if (!active) root.panel.endViewportPinch()
    }

    HoverHandler {
        objectName: "canvasCursor"
        cursorShape: !root.panel.isSpacePressed ? Qt.ArrowCursor
                                                : viewportPan.active ? Qt.ClosedHandCursor : Qt.OpenHandCursor
    }

    Row {
        objectName: "floatingBars"
        x: 14
        width: parent.width - 28
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 14

        CollageContextBar {
            id: context
            objectName: "contextBar"
            anchors.verticalCenter: parent.verticalCenter
            panel: root.panel
            availableWidth: parent.width - zoom.width - 12
        }

        Item {
            width: Math.max(12, parent.width - context.width - zoom.width)
            height: 1
        }

        CollageZoomControls {
            id: zoom
            objectName: "zoomControls"
            anchors.verticalCenter: parent.verticalCenter
            panel: root.panel
        }
    }
}
