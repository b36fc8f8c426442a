import QtQuick
import Tavrilune.Design

// The whole-panel chrome: drop shadow, backdrop cut to the panel shape, the content,
// and the panel outline on top.
Item {
    id: root

    default property alias content: contentArea.data
    readonly property bool pixelChrome: Theme.buttonChrome === "pixel"

    // Pointer input lands only inside the panel's outline.
    containmentMask: outline

    ChromeShape {
        id: outline
        anchors.fill: parent
        role: "panel"
        visible: false
    }

    ChromeShadow {
        anchors.fill: parent
        anchors.margins: -extent
        role: "panel"
        // Pixel chrome casts a hard copy of the panel in the border colour.
        color: root.pixelChrome ? Theme.border : Theme.opacity("black", Theme.trayShadowOpacity)
        radius: Theme.trayShadowRadius
        offsetX: root.pixelChrome ? 6 : 0
        offsetY: root.pixelChrome ? 6 : 14
    }

    ChromeBackdrop {
        anchors.fill: parent
        level: "base"
        clipRole: "panel"
    }

    Item {
        id: contentArea
        anchors.fill: parent
    }

    ChromeBorder {
        anchors.fill: parent
        anchors.margins: -bleed
        role: "panel"
        color: Theme.borderSubtle
        calibrationColor: Theme.accent
        lineWidth: 1
    }
}
