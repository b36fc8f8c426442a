import QtQuick
import Tavrilune.Design

// The hover look of every clickable item of the dropdown: the control shape filled in
// bgHighlight and outlined in accent at 0.28 while the pointer is over the item, at
// once, with no animation. One shape behind the content: the content is inset from the
// outline, so the outline needs no layer of its own.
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
        strokeColor: root.hovering ? Theme.opacity(Theme.accent, 0.28) : "transparent"
        strokeWidth: 1
    }

    Item {
        id: contentArea
        anchors.fill: parent
    }
}
