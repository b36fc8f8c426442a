import QtQuick
import Tavrilune.Capture

// The session's one-line message, verbatim, on a dark capsule.
Rectangle {
    property alias text: label.text

    width: label.implicitWidth + 24
    height: label.implicitHeight + 14
    radius: height / 2
    color: Qt.rgba(0, 0, 0, 0.72)

    Text {
        id: label
        anchors.centerIn: parent
        font: ScreenshotToolbarChrome.font(12, "semibold", false)
        color: "white"
    }
}
