import QtQuick
import Tavrilune.Design

// Dims its host's whole area behind a dialog. Every press on the dim stays here: the
// dialog stays open and nothing behind it is hit. It fades in, and fades out once the
// host clears `shown` (the host keeps it until `isGone`).
Item {
    id: root

    default property alias dialog: front.data
    property bool shown: true
    readonly property bool isGone: !shown && opacity === 0
    property bool hasAppeared: false

    anchors.fill: parent
    opacity: shown && hasAppeared ? 1 : 0
    Component.onCompleted: hasAppeared = true

    Behavior on opacity {
        enabled: Theme.panelShortDuration > 0
        NumberAnimation { duration: Theme.panelShortDuration; easing.type: Theme.panelShortEasing }
    }

    Rectangle {
        objectName: "scrimBackdrop"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.28)
    }

    MouseArea {
        objectName: "scrimCatcher"
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        preventStealing: true
        onWheel: (wheel) => wheel.accepted = true
    }

    Item {
        id: front
        anchors.centerIn: parent
        width: childrenRect.width
        height: childrenRect.height
    }
}
