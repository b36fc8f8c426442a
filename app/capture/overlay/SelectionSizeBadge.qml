import QtQuick
import Tavrilune.Design
import Tavrilune.Capture

// The selection's size in points on a small capsule of the toolbar's fill.
Item {
    property alias text: label.text

    width: label.implicitWidth + 16
    height: label.implicitHeight + 6

    ChromeShape {
        anchors.fill: parent
        role: "capsule"
        corner: 5
        fillColor: Theme.opacity(ScreenshotToolbarChrome.panelFill, 0.92)
    }

    ChromeBorder {
        anchors.fill: parent
        anchors.margins: -bleed
        role: "capsule"
        corner: 5
        lineWidth: 1
        color: ScreenshotToolbarChrome.chipBorder
        calibrationColor: Theme.accent
    }

    Text {
        id: label
        anchors.centerIn: parent
        font: ScreenshotToolbarChrome.font(11, "semibold", true)
        color: ScreenshotToolbarChrome.label
    }
}
