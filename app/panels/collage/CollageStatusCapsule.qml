import QtQuick
import Tavrilune.Design
import Tavrilune.Collage

// The panel's short status message on a capsule that slides in from the top edge and
// fades, and leaves the same way. It never takes the pointer.
Item {
    id: root

    // Empty while there is no message.
    property string message

    readonly property bool shown: message !== ""
    // The last message, kept on the capsule while it leaves.
    property string shownText

    onMessageChanged: if (message !== "") shownText = message
    Component.onCompleted: shownText = message

    width: capsule.width
    height: capsule.height
    y: shown ? 62 : -height
    opacity: shown ? 1 : 0
    visible: opacity > 0
    enabled: false

    Behavior on y {
        enabled: !Theme.reduceMotion
        NumberAnimation { duration: Theme.panelStandardDuration; easing.type: Theme.panelStandardEasing }
    }
    Behavior on opacity {
        enabled: !Theme.reduceMotion
        NumberAnimation { duration: Theme.panelStandardDuration; easing.type: Theme.panelStandardEasing }
    }

    ChromeShadow {
        anchors.fill: capsule
        anchors.margins: -extent
        role: "capsule"
        color: Theme.opacity("black", 0.12)
        radius: 8
        offsetY: 3
    }

    Rectangle {
        id: capsule
        objectName: "statusBackground"
        width: text.implicitWidth + 28
        height: text.implicitHeight + 16
        radius: height / 2
        color: Theme.bgElevated
        border.width: 1
        border.color: Theme.borderSubtle

        Text {
            id: text
            objectName: "statusText"
            anchors.centerIn: parent
            text: root.shownText
            font: ControlStyle.systemFont(12, "medium")
            color: Theme.textPrimary
        }
    }
}
