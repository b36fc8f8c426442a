import QtQuick
import QtQuick.Shapes
import Tavrilune.Capture

// Half black over the screen, with the cut-out cleared completely and the padding ring
// left at 0.225 of black: two even-odd fills, so nothing repaints a screen-sized
// buffer as the pointer moves.
Item {
    id: dimming

    required property ScreenshotOverlayViewModel model

    Shape {
        objectName: "dimmingOutside"
        anchors.fill: parent
        antialiasing: true

        ShapePath {
            fillColor: Qt.rgba(0, 0, 0, 0.5)
            fillRule: ShapePath.OddEvenFill
            strokeColor: "transparent"
            strokeWidth: 0

            PathSvg {
                path: "M 0 0 H " + dimming.width + " V " + dimming.height + " H 0 Z " + dimming.model.dimmingHolePath
            }
        }
    }

    Shape {
        objectName: "dimmingRing"
        anchors.fill: parent
        antialiasing: true
        visible: dimming.model.paddingRingPath !== ""

        ShapePath {
            fillColor: Qt.rgba(0, 0, 0, 0.225)
            fillRule: ShapePath.OddEvenFill
            strokeColor: "transparent"
            strokeWidth: 0

            PathSvg { path: dimming.model.paddingRingPath }
        }
    }
}
