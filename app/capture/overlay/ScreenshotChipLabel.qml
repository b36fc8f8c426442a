import QtQuick
import Tavrilune.Capture

// The small semibold text of an option chip.
Text {
    font: ScreenshotToolbarChrome.font(8, "semibold", false)
    color: ScreenshotToolbarChrome.label
    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
}
