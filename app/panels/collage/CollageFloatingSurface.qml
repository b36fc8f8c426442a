import QtQuick
import Tavrilune.Design
import Tavrilune.Collage

// The raised surface of the canvas's floating bars: the elevated colour in the theme's
// control shape, a soft shadow and a subtle outline. Its content sits in `padding`.
Item {
    id: root

    default property alias content: holder.data
    property real leftPadding: 4
    property real rightPadding: 4
    property real topPadding: 4
    property real bottomPadding: 4

    implicitWidth: holder.childrenRect.width + leftPadding + rightPadding
    implicitHeight: holder.childrenRect.height + topPadding + bottomPadding

    ChromeShadow {
        anchors.fill: parent
        anchors.margins: -extent
        role: "control"
        corner: 10
        color: Theme.opacity("black", 0.14)
        radius: 10
        offsetY: 3
    }

    ChromeShape {
        anchors.fill: parent
        role: "control"
        corner: 10
        fillColor: Theme.bgElevated
    }

    Item {
        id: holder
        x: root.leftPadding
        y: root.topPadding
        width: childrenRect.width
        height: childrenRect.height
    }

    ChromeBorder {
        anchors.fill: parent
        anchors.margins: -bleed
        role: "control"
        corner: 10
        lineWidth: 1
        color: Theme.borderSubtle
        calibrationColor: Theme.accentSecondary
    }
}
