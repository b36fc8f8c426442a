import QtQuick
import Tavrilune.Design
import Tavrilune.Capture

// The surface of an option chip: the chip fill in the theme's shape of `role` and
// `corner`, the panel stroke as border where the chrome draws borders, and the chip's
// content (its children) clipped to it.
Item {
    id: surface

    property string role: "capsule"
    property real corner: 8
    default property alias content: inner.data

    ChromeShape {
        anchors.fill: parent
        role: surface.role
        corner: surface.corner
        fillColor: ScreenshotToolbarChrome.chipFill
    }

    Item {
        id: inner
        anchors.fill: parent
        clip: true
    }

    ChromeBorder {
        anchors.fill: parent
        anchors.margins: -bleed
        role: surface.role
        corner: surface.corner
        lineWidth: 1
        color: ScreenshotToolbarChrome.chipBorder
        calibrationColor: Theme.accent
    }
}
