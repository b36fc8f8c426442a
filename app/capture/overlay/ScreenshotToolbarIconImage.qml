import QtQuick
import Tavrilune.Design
import Tavrilune.Capture

// An icon of the toolbar's set in a button: the 13-point symbol drawn 15 points wide in
// the middle of 28 points, in the colour the button gives.
Item {
    property string icon
    property string title
    property color color: ScreenshotToolbarChrome.label

    implicitWidth: 28
    implicitHeight: 28
    Accessible.name: title

    SymbolImage {
        anchors.centerIn: parent
        width: 15
        height: 15
        name: ScreenshotToolbarIcon.systemName(parent.icon)
        pointSize: 13
        color: parent.color
    }
}
