import QtQuick
import Tavrilune.Design

// The hover look of every clickable item of the dropdown, at once, with no animation:
// while the pointer is over the item, the control shape filled in bgHighlight behind
// the content and outlined in accent at 0.28 over it.
Item {
    id: root

    property real cornerRadius: 8
    readonly property bool hovering: hover.hovered
    default property alias content: contentArea.data

    HoverHandler {
        id: hover
    }

    ChromeShape {
        objectName: "compactHoverFill"
        anchors.fill: parent
        role: "control"
        corner: root.cornerRadius
        fillColor: root.hovering ? Theme.bgHighlight : "transparent"
    }

    Item {
        id: contentArea
        anchors.fill: parent
    }

    // Over the content, which may fill the item to its edge, as a tile's picture does.
    ChromeShape {
        objectName: "compactHoverOutline"
        anchors.fill: parent
        visible: root.hovering
        role: "control"
        corner: root.cornerRadius
        fillColor: "transparent"
        strokeColor: Theme.opacity(Theme.accent, 0.28)
        strokeWidth: 1
    }
}
