import QtQuick
import Tavrilune.Design
import Tavrilune.Capture

// The four-way arrow in the middle of the selection while a drag there would move it.
Item {
    width: 30
    height: 30

    ChromeShadow {
        anchors.fill: parent
        anchors.margins: -extent
        role: "control"
        corner: 7
        color: ScreenshotToolbarChrome.badgeShadowColor
        radius: ScreenshotToolbarChrome.moveBadgeShadowRadius
        offsetX: ScreenshotToolbarChrome.moveBadgeShadowX
        offsetY: ScreenshotToolbarChrome.moveBadgeShadowY
    }

    ChromeShape {
        anchors.fill: parent
        role: "control"
        corner: 7
        fillColor: Theme.opacity(Theme.accent, 0.94)
    }

    ChromeBorder {
        anchors.fill: parent
        anchors.margins: -bleed
        role: "control"
        corner: 7
        lineWidth: 1
        color: Theme.opacity(Theme.accentSecondary, 0.72)
        calibrationColor: Theme.danger
    }

    SymbolImage {
        anchors.centerIn: parent
        width: 14
        height: 14
        name: "arrow.up.and.down.and.arrow.left.and.right"
        pointSize: 14
        color: Theme.accentForeground
    }
}
