import QtQuick
import QtQuick.Shapes
import Tavrilune.Design
import Tavrilune.Capture

// Around the active selection, back to front: the dashed outline of the output padding,
// the preview of the output shadow, the accent frame, the resize handles and the size
// badge above it all.
Item {
    id: chrome

    required property ScreenshotOverlayViewModel model

    Shape {
        objectName: "paddingOutline"
        visible: chrome.model.showsPaddingOutline
        x: chrome.model.paddingFrame.x
        y: chrome.model.paddingFrame.y
        width: chrome.model.paddingFrame.width
        height: chrome.model.paddingFrame.height
        antialiasing: true

        ShapePath {
            fillColor: "transparent"
            strokeColor: Qt.rgba(1, 1, 1, 0.35)
            strokeWidth: 1
            strokeStyle: ShapePath.DashLine
            dashPattern: [5, 4]
            dashOffset: 0
            capStyle: ShapePath.FlatCap
            joinStyle: ShapePath.MiterJoin
            miterLimit: 10

            PathSvg { path: chrome.model.paddingOutlinePath }
        }
    }

    // Hidden, it gives up its picture: it would still be painted at its size.
    SelectionShadowPreview {
        objectName: "shadowPreview"
        visible: chrome.model.showsShadowPreview
        x: chrome.model.paddingFrame.x
        y: chrome.model.paddingFrame.y
        width: visible ? chrome.model.paddingFrame.width : 0
        height: visible ? chrome.model.paddingFrame.height : 0
        padding: chrome.model.padding
        cornerRadius: chrome.model.chromeCorner
        blur: chrome.model.shadowBlur
    }

    // Its corners are the exported image's, stroked inside the frame.
    Shape {
        objectName: "selectionFrame"
        x: chrome.model.chromeFrame.x
        y: chrome.model.chromeFrame.y
        width: chrome.model.chromeFrame.width
        height: chrome.model.chromeFrame.height
        antialiasing: true

        ShapePath {
            fillColor: "transparent"
            strokeColor: Theme.accent
            strokeWidth: chrome.model.frameLineWidth
            capStyle: ShapePath.FlatCap
            joinStyle: ShapePath.MiterJoin
            miterLimit: 10

            PathSvg { path: chrome.model.selectionFramePath }
        }
    }

    // The handles keep their items while the selection moves; only their places change.
    Repeater {
        model: chrome.model.handles.length

        SelectionResizeHandle {
            required property int index
            // Left unbound: bound to this file, the handles read a missing handle while the
            // list of handles changes.
            readonly property var handle: chrome.model.handles[index] // qmllint disable unqualified

            objectName: "handle-" + handle.name
            active: handle.active
            width: handle.side
            height: handle.side
            x: handle.x - width / 2
            y: handle.y - height / 2
        }
    }

    SelectionSizeBadge {
        objectName: "sizeBadge"
        text: chrome.model.sizeBadgeText
        x: chrome.model.sizeBadgeCenter.x - width / 2
        y: chrome.model.sizeBadgeCenter.y - height / 2
    }
}
