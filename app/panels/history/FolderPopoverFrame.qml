import QtQuick
import Tavrilune.Design
import Tavrilune.History

// The folder popover's window content: the popover on the theme's elevated backdrop
// with an arrow pointing at the card it hangs from. `arrowEdge` is the card's edge the
// arrow points at: "top" puts the arrow under the popover, "bottom" above it.
Item {
    id: root

    required property FolderGridPopoverModel popover
    property string arrowEdge: "top"
    // The arrow's tip, from the left edge.
    property real arrowX: width / 2

    readonly property real arrowHeight: 8
    readonly property bool arrowAbove: arrowEdge === "bottom"

    implicitWidth: content.implicitWidth
    implicitHeight: content.implicitHeight + arrowHeight

    Item {
        id: body
        objectName: "popoverBody"
        y: root.arrowAbove ? root.arrowHeight : 0
        width: root.width
        height: content.implicitHeight

        ChromeBackdrop {
            anchors.fill: parent
            level: "elevated"
            clipRole: "panel"
        }

        FolderGridPopover {
            id: content
            objectName: "folderGridPopover"
            popover: root.popover
        }

        ChromeBorder {
            anchors.fill: parent
            anchors.margins: -bleed
            role: "panel"
            color: Theme.border
            calibrationColor: Theme.accent
            lineWidth: 1
        }
    }

    // A square turned on its corner across the body's edge: its two outer sides are the
    // arrow's outline. A patch of the elevated colour hides its inner half and the body's
    // outline where the arrow meets it.
    Rectangle {
        objectName: "popoverArrow"
        readonly property real side: root.arrowHeight * Math.SQRT2
        x: root.arrowX - side / 2
        y: (root.arrowAbove ? root.arrowHeight : body.height) - side / 2
        width: side
        height: side
        rotation: 45
        antialiasing: true
        color: Theme.bgElevated
        border.color: Theme.border
        border.width: 1
    }

    Rectangle {
        x: root.arrowX - root.arrowHeight
        y: root.arrowAbove ? root.arrowHeight : body.height - root.arrowHeight
        width: 2 * root.arrowHeight
        height: root.arrowHeight
        color: Theme.bgElevated
    }
}
