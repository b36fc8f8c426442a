import QtQuick
import Tavrilune.Design
import Tavrilune.Capture

// An icon of the toolbar's set (or a symbol named directly) in a button: the 13-point
// symbol drawn 15 points wide in the middle of 28 points, in the colour the button gives.
Item {
    property string icon
    property string symbol: ScreenshotToolbarIcon.systemName(icon)
    property real pointSize: 13
    property string title
    property color color: ScreenshotToolbarChrome.label

    implicitWidth: 28
    implicitHeight: 28
    Accessible.name: title

    SymbolImage {
        anchors.centerIn: parent
        width: parent.pointSize + 2
        height: parent.pointSize + 2
        name: parent.symbol
        pointSize: parent.pointSize
        color: parent.color
    }
}
