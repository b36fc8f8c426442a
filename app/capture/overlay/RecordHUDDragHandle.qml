import QtQuick
import Tavrilune.Design
import Tavrilune.Capture

// An 18 × 28 grip that drags the panel it sits in; its lines take no presses.
Item {
    implicitWidth: 18
    implicitHeight: 28

    Accessible.role: Accessible.Grip
    Accessible.name: "拖动录屏面板"

    RecordHUDWindowDragView {
        anchors.fill: parent
    }

    SymbolImage {
        anchors.centerIn: parent
        width: 11
        height: 11
        name: "line.3.horizontal"
        pointSize: 11
        color: Qt.rgba(1, 1, 1, 0.55)
    }

    HoverHandler {
        id: hover
    }

    AppToolTip.text: "拖动面板"
    AppToolTip.visible: hover.hovered
    AppToolTip.delay: 600
}
