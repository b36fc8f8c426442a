import QtQuick
import Tavrilune.Design
import Tavrilune.Capture

// The thin rule between groups of toolbar buttons and option chips.
Rectangle {
    width: Theme.buttonChrome === "brutal" ? 2 : 1
    height: 16
    color: ScreenshotToolbarChrome.panelStroke
}
