import QtQuick
import Tavrilune.Design
import Tavrilune.Collage

// One history image of the source column: a square preview that a click puts into the
// collage and that drags onto a slot as its record id. An image already in the collage
// shows the number of its slot.
Item {
    id: root

    property string recordID
    property string path
    // The slot number (id + 1) holding this image; 0 when it is in no slot.
    property int slotNumber: 0
    signal activated()

    readonly property bool inSlot: slotNumber > 0
    readonly property bool isHovering: hover.hovered

    implicitWidth: 90
    implicitHeight: width
    scale: isHovering && !Theme.reduceMotion ? 1.03 : 1

    Behavior on scale {
        enabled: !Theme.reduceMotion
        NumberAnimation { duration: Theme.hoverDuration; easing.type: Theme.hoverEasing }
    }

    // A real drag of the platform, so that the slots take it the way they take files
    // dropped from another program.
    Drag.dragType: Drag.Automatic
    Drag.supportedActions: Qt.CopyAction
    Drag.mimeData: ({"text/plain": root.recordID})

    AppToolTip.text: inSlot ? "已在格子 " + slotNumber + "；点击再填入一次" : "点击填入下一个空格，或拖到指定格子"
    AppToolTip.visible: isHovering && !drag.active
    AppToolTip.delay: 600

    HoverHandler {
        id: hover
    }

    TapHandler {
        onTapped: root.activated()
    }

    DragHandler {
        id: drag
        target: null
        // Started from here, not bound: the drag runs an event loop of its own, in which
        // the handler lets go, and ends itself when it is over.
        onActiveChanged: if (active) root.Drag.active = true
    }

    Rectangle {
        objectName: "thumbnailPlaceholder"
        anchors.fill: parent
        radius: 8
        color: Theme.bgHighlight
        visible: !preview.hasImage

        SymbolImage {
            anchors.centerIn: parent
            width: 13
            height: 13
            name: preview.isFinal ? "exclamationmark.triangle" : "photo"
            pointSize: 13
            color: Theme.textDim
        }
    }

    AsyncImagePreview {
        id: preview
        objectName: "thumbnailPreview"
        anchors.fill: parent
        path: root.path
        maxPixelSize: 240
        active: true
        fillMode: AsyncImagePreview.Fill
        cornerRadius: 8
    }

    Rectangle {
        objectName: "thumbnailBorder"
        anchors.fill: parent
        radius: 8
        color: "transparent"
        border.width: root.inSlot ? 2 : 1
        border.color: root.inSlot ? Theme.accent
                                  : root.isHovering ? Theme.opacity(Theme.accent, 0.5) : Theme.borderSubtle
    }

    Rectangle {
        objectName: "slotBadge"
        x: 5
        y: 5
        width: Math.max(18, badgeText.implicitWidth + 6)
        height: 18
        radius: height / 2
        color: Theme.accent
        opacity: root.inSlot ? 1 : 0
        scale: root.inSlot ? 1 : 0.5
        visible: opacity > 0

        Behavior on opacity {
            enabled: !Theme.reduceMotion
            NumberAnimation { duration: Theme.hoverDuration; easing.type: Theme.hoverEasing }
        }
        Behavior on scale {
            enabled: !Theme.reduceMotion
            NumberAnimation { duration: Theme.hoverDuration; easing.type: Theme.hoverEasing }
        }

        Text {
            id: badgeText
            anchors.centerIn: parent
            // Keeps the last number while the badge fades out.
            text: root.inSlot ? root.slotNumber : text
            font: ControlStyle.systemFont(10, "bold", "rounded")
            color: Theme.accentForeground
        }
    }

    Rectangle {
        objectName: "addMark"
        anchors.centerIn: parent
        width: 28
        height: 28
        radius: 14
        color: Qt.rgba(0, 0, 0, 0.45)
        opacity: !root.inSlot && root.isHovering ? 1 : 0
        visible: opacity > 0

        Behavior on opacity {
            enabled: !Theme.reduceMotion
            NumberAnimation { duration: Theme.hoverDuration; easing.type: Theme.hoverEasing }
        }

        SymbolImage {
            anchors.centerIn: parent
            width: 14
            height: 14
            name: "plus"
            pointSize: 14
            color: "white"
        }
    }
}
