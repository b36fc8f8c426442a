import QtQuick
import Tavrilune.Design
import Tavrilune.Capture

// What the tool and choice buttons put behind their label: the accent when selected
// (with the technical or pixel gradient over it), else the button fill, darker while
// pressed, and the border the chrome draws. Nothing moves or animates on a press.
Item {
    property bool selected: false
    property bool pressed: false
    // Tool buttons calibrate an unselected border with the danger colour.
    property bool toolButton: false

    ChromeShape {
        anchors.fill: parent
        role: "capsule"
        corner: 6
        fillColor: parent.selected ? Theme.accent
                                   : parent.pressed ? ScreenshotToolbarChrome.buttonFillPressed
                                                    : ScreenshotToolbarChrome.buttonFill
    }

    ChromeShape {
        anchors.fill: parent
        role: "capsule"
        corner: 6
        visible: parent.selected && (Theme.buttonChrome === "technical" || Theme.buttonChrome === "pixel")
        accentGradient: Theme.buttonChrome === "pixel" ? "pixel" : "technical"
    }

    ChromeBorder {
        anchors.fill: parent
        anchors.margins: -bleed
        role: "capsule"
        corner: 6
        lineWidth: 1
        color: parent.selected ? ScreenshotToolbarChrome.selectedButtonBorder : ScreenshotToolbarChrome.buttonBorder
        calibrationColor: parent.toolButton && !parent.selected ? ScreenshotToolbarChrome.unselectedToolCalibration
                                                                : ScreenshotToolbarChrome.buttonCalibration
    }
}
