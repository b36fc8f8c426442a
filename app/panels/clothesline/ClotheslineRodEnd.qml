import QtQuick
import QtQuick.Shapes
import Tavrilune.Design
import Tavrilune.History

// One end of the rod: a piece of rod as wide as the rail's end padding, with a round
// metal knob 4 points in from the outer edge, centred on the rod.
Item {
    id: root

    property bool isLeading: true

    width: ClotheslineMetrics.rodEndWidth
    height: ClotheslineMetrics.railHeight

    ClotheslineRodSegment {
        anchors.fill: parent
    }

    Item {
        id: finial
        objectName: "finial"
        x: root.isLeading ? 4 : root.width - 4 - width
        y: 6
        width: 14
        height: 14

        ChromeShadow {
            anchors.fill: parent
            anchors.margins: -extent
            themeId: Theme.id
            shapeStyle: "rounded"
            role: "capsule"
            color: Qt.rgba(0, 0, 0, 0.25)
            radius: 2
            offsetY: 1
        }

        Shape {
            anchors.fill: parent

            ShapePath {
                strokeColor: Qt.rgba(0, 0, 0, 0.25)
                strokeWidth: 0.5
                fillGradient: RadialGradient {
                    centerX: 14 * 0.35
                    centerY: 14 * 0.3
                    centerRadius: 9
                    focalX: centerX
                    focalY: centerY
                    GradientStop { position: 0; color: Qt.rgba(0.98, 0.98, 0.98, 1) }
                    GradientStop { position: 1; color: Qt.rgba(0.6, 0.6, 0.6, 1) }
                }
                PathAngleArc {
                    centerX: 7
                    centerY: 7
                    radiusX: 7
                    radiusY: 7
                    startAngle: 0
                    sweepAngle: 360
                }
            }
        }
    }
}
