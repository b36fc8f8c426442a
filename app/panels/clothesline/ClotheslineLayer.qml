import QtQuick
import Tavrilune.Design
import Tavrilune.History
import Tavrilune.Panels

// A surface laid over the clothesline below its top edge, such as the inspector: its
// content clipped to the control corner, a hairline border and a deep shadow. It comes
// down from the top edge with a fade and leaves the same way, and takes the pointer over
// its frame while it shows.
Item {
    id: layer

    property bool shown: false
    // The panel animation it moves in: its duration and easing.
    property int duration: Theme.panelStandardDuration
    property int easing: Theme.panelStandardEasing
    default property alias content: clip.data

    readonly property real restingY: ClotheslineMetrics.layerTopInset

    HitRegion.kind: HitRegion.Panel
    anchors.horizontalCenter: parent.horizontalCenter
    y: shown ? restingY : -height
    opacity: shown ? 1 : 0
    visible: opacity > 0

    Behavior on y {
        enabled: layer.duration > 0
        NumberAnimation { duration: layer.duration; easing.type: layer.easing }
    }
    Behavior on opacity {
        enabled: layer.duration > 0
        NumberAnimation { duration: layer.duration; easing.type: layer.easing }
    }

    ChromeShadow {
        anchors.fill: parent
        anchors.margins: -extent
        themeId: Theme.id
        shapeStyle: "rounded"
        role: "control"
        corner: Theme.controlCorner
        color: Theme.buttonChrome === "pixel" ? Theme.border : Theme.opacity("black", Theme.trayShadowOpacity)
        radius: 18
        offsetY: 8
    }

    Rectangle {
        id: clip
        anchors.fill: parent
        radius: Theme.controlCorner
        color: Theme.bgElevated
        clip: true
    }

    Rectangle {
        objectName: "layerBorder"
        anchors.fill: parent
        radius: Theme.controlCorner
        color: "transparent"
        border.width: 1
        border.color: Theme.border
    }
}
