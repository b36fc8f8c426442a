import QtQuick
import Tavrilune.Design

// A row or tile that lights up under the pointer. The theme's border decoration shows
// in both states; only the main stroke and the fill follow the hover.
Item {
    id: root

    property real cornerRadius: Theme.controlCorner
    property bool hovering: hover.hovered
    default property alias content: contentArea.data

    HoverHandler {
        id: hover
    }

    ChromeShape {
        anchors.fill: parent
        role: "control"
        corner: root.cornerRadius
        fillColor: root.hovering ? Theme.bgHighlight : "transparent"

        Behavior on fillColor {
            enabled: !Theme.reduceMotion
            ColorAnimation { duration: Theme.hoverDuration; easing.type: Theme.hoverEasing }
        }
    }

    Item {
        id: contentArea
        anchors.fill: parent
    }

    ChromeBorder {
        anchors.fill: parent
        anchors.margins: -bleed
        role: "control"
        corner: root.cornerRadius
        lineWidth: 1
        color: root.hovering ? Theme.opacity(Theme.accent, 0.28) : "transparent"
        calibrationColor: Theme.accentSecondary
    }
}
