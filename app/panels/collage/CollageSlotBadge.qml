import QtQuick
import Tavrilune.Design
import Tavrilune.Collage

// A small round control over a slot's image: a white glyph on a dark disc with a faint
// white ring, fading in and out.
Item {
    id: root

    property string systemName
    property real pointSize: 10
    property string help
    property bool shown: false
    signal activated()

    width: 22
    height: 22
    opacity: shown ? 1 : 0
    visible: opacity > 0

    Behavior on opacity {
        enabled: !Theme.reduceMotion
        NumberAnimation { duration: Theme.hoverDuration; easing.type: Theme.hoverEasing }
    }

    Accessible.role: Accessible.Button
    Accessible.name: help
    AppToolTip.text: help
    AppToolTip.visible: hover.hovered
    AppToolTip.delay: 600

    HoverHandler {
        id: hover
    }

    // Takes the press, so that the slot under it neither selects nor pans.
    TapHandler {
        gesturePolicy: TapHandler.WithinBounds
        onTapped: root.activated()
    }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Qt.rgba(0, 0, 0, 0.55)
        border.width: 0.5
        border.color: Qt.rgba(1, 1, 1, 0.5)
    }

    SymbolImage {
        anchors.centerIn: parent
        width: root.pointSize
        height: root.pointSize
        name: root.systemName
        pointSize: root.pointSize
        color: "white"
    }
}
