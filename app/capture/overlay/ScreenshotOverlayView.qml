import QtQuick
import Tavrilune.Design
import Tavrilune.Capture

// The capture overlay: a pure view of the capture controller over the whole screen.
// Back to front: the frozen screen, the dimming, the hover outline, the mosaic, the
// selection chrome, the annotating group (annotations, move badge and the slots of the
// text field, live text, toolbar, text recognition and colour pick, stacked by their z)
// and the status capsule. It takes no input; the controller's event filter does.
Item {
    id: root

    required property QtObject controller
    required property ScreenshotOverlayViewModel model

    // 1: the frozen screen; a long image sits in the selection on black.
    Rectangle {
        anchors.fill: parent
        color: "black"
        visible: root.model.showsLongImage
    }
    FrozenScreenItem {
        objectName: "frozenScreen"
        x: root.model.showsLongImage ? root.model.selectionFrame.x : 0
        y: root.model.showsLongImage ? root.model.selectionFrame.y : 0
        width: root.model.showsLongImage ? root.model.selectionFrame.width : root.width
        height: root.model.showsLongImage ? root.model.selectionFrame.height : root.height
        image: root.model.frozenImage
    }

    // 2
    OverlayDimming {
        anchors.fill: parent
        model: root.model
    }

    // 3
    HoverOutline {
        visible: root.model.showsHoverOutline
        x: root.model.hoverFrame.x
        y: root.model.hoverFrame.y
        width: root.model.hoverFrame.width
        height: root.model.hoverFrame.height
        radius: root.model.hoverCornerRadius
    }

    // 4
    MosaicLayerItem {
        objectName: "mosaicLayer"
        visible: root.model.annotating && hasContent
        controller: root.controller
        x: root.model.selectionFrame.x
        y: root.model.selectionFrame.y
        width: root.model.selectionFrame.width
        height: root.model.selectionFrame.height
    }

    // 5
    SelectionChrome {
        anchors.fill: parent
        visible: root.model.showsChrome
        model: root.model
    }

    // 6a
    AnnotationLayerStack {
        objectName: "annotationLayers"
        visible: root.model.annotating
        controller: root.controller
        pulseOpacity: root.model.selectionPulseOpacity
        x: root.model.selectionFrame.x
        y: root.model.selectionFrame.y
        width: root.model.selectionFrame.width
        height: root.model.selectionFrame.height
    }

    // 6b: the live text of text recognition, over the selection.
    Item {
        objectName: "liveTextSlot"
        z: 60
        visible: root.model.showsLiveText
        x: root.model.selectionFrame.x
        y: root.model.selectionFrame.y
        width: root.model.selectionFrame.width
        height: root.model.selectionFrame.height

        LiveTextOverlay {
            objectName: "liveText"
            anchors.fill: parent
            controller: root.controller
        }
    }

    // 6c
    SelectionMoveBadge {
        objectName: "selectionMoveBadge"
        visible: root.model.showsMoveBadge
        x: root.model.selectionFrame.x + (root.model.selectionFrame.width - width) / 2
        y: root.model.selectionFrame.y + (root.model.selectionFrame.height - height) / 2
    }

    // 6d: the text field, inside the selection and clipped to it.
    Item {
        objectName: "textFieldSlot"
        z: 50
        visible: root.model.showsTextField
        x: root.model.selectionFrame.x
        y: root.model.selectionFrame.y
        width: root.model.selectionFrame.width
        height: root.model.selectionFrame.height
        clip: true

        // Made for a draft and gone with it, so each draft starts with a fresh editor. The
        // component reaches the view's ids unbound: Qt 6.4's Loader refuses bound components.
        Loader {
            active: root.model.showsTextField
            sourceComponent: Component {
                TextDraftField {
                    controller: root.controller // qmllint disable unqualified
                    model: root.model // qmllint disable unqualified
                }
            }
        }
    }

    // 6e: the toolbar, placed under the selection by its own rules.
    Item {
        objectName: "toolbarSlot"
        z: 100
        visible: root.model.annotating
        anchors.fill: parent

        ScreenshotToolbar {
            controller: root.controller
            model: root.model
            overlayRoot: root
            visible: root.model.annotating
        }
    }

    // 6f: the text recognition popover beside the selection.
    Item {
        objectName: "ocrPopoverSlot"
        z: 180
        visible: root.model.showsTextRecognition
        anchors.fill: parent

        OCRPopover {
            controller: root.controller
            model: root.model
        }
    }

    // 6g: the colour-pick loupe.
    Item {
        objectName: "colorPickSlot"
        z: 200
        visible: root.model.showsColorPick
        anchors.fill: parent

        ColorPickHUD {
            controller: root.controller
            model: root.model
        }
    }

    // 7: near the bottom edge, above the toolbar where that would cover it.
    StatusCapsule {
        objectName: "statusCapsule"
        readonly property point centre: root.model.statusCapsuleCenter(
            root.width, root.height, width, height, root.model.annotating ? root.model.toolbarFrame : Qt.rect(0, 0, 0, 0))
        visible: root.model.showsStatus
        text: root.model.statusText
        x: centre.x - width / 2
        y: centre.y - height / 2
    }
}
