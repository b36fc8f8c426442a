import QtQuick
import Tavrilune.History

// A stretch of the brushed-metal rod across the item's whole width, 10 points below its
// top, with a highlight along its top edge, a shade along its bottom edge and a soft
// shadow below it. It looks the same in every theme.
Item {
    id: root

    readonly property real rodTop: ClotheslineMetrics.rodInset
    readonly property real rodHeight: ClotheslineMetrics.rodThickness

    Rectangle {
        objectName: "rod"
        y: root.rodTop
        width: root.width
        height: root.rodHeight
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0.97, 0.97, 0.97, 1) }
            GradientStop { position: 0.5; color: Qt.rgba(0.8, 0.8, 0.8, 1) }
            GradientStop { position: 1; color: Qt.rgba(0.56, 0.56, 0.56, 1) }
        }
    }

    Rectangle {
        y: root.rodTop
        width: root.width
        height: 0.5
        color: Qt.rgba(1, 1, 1, 0.85)
    }

    Rectangle {
        y: root.rodTop + root.rodHeight - 0.5
        width: root.width
        height: 0.5
        color: Qt.rgba(0, 0, 0, 0.28)
    }

    Rectangle {
        objectName: "rodShadow"
        y: root.rodTop + root.rodHeight
        width: root.width
        height: 8
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.2) }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0) }
        }
    }
}
