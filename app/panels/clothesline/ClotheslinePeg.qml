import QtQuick
import Tavrilune.Design

// The wooden peg a card hangs by: a rounded body in the wood's two tones (the theme's
// accent while the card is selected or checked), a slit and the spring's ring.
Item {
    id: root

    property bool isSelected: false

    width: 13
    height: 32

    ChromeShadow {
        anchors.fill: parent
        anchors.margins: -extent
        themeId: Theme.id
        shapeStyle: "rounded"
        role: "control"
        corner: 3
        color: Qt.rgba(0, 0, 0, 0.3)
        radius: 1.5
        offsetY: 1
    }

    Rectangle {
        objectName: "pegBody"
        anchors.fill: parent
        radius: 3
        border.width: 0.5
        border.color: Qt.rgba(0, 0, 0, 0.3)
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: root.isSelected ? Theme.accent : Qt.rgba(0.91, 0.76, 0.54, 1) }
            GradientStop { position: 1; color: root.isSelected ? Theme.opacity(Theme.accent, 0.72)
                                                                : Qt.rgba(0.74, 0.54, 0.32, 1) }
        }
    }

    Rectangle {
        objectName: "pegSlit"
        x: (root.width - width) / 2
        y: (root.height - height) / 2 + 9
        width: 1
        height: 14
        color: Qt.rgba(0, 0, 0, 0.3)
    }

    Rectangle {
        objectName: "pegSpring"
        x: (root.width - width) / 2
        y: (root.height - height) / 2 - 3
        width: 6
        height: 6
        radius: 3
        color: "transparent"
        border.width: 1.3
        border.color: Qt.rgba(0.3, 0.3, 0.3, 1)
    }
}
