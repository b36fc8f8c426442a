import QtQuick
import Tavrilune.Capture

// A titled button of the recognition popover.
ScreenshotToolButtonStyle {
    id: button

    contentItem: Text {
        text: button.text
        font: ScreenshotToolbarChrome.font(12, "medium", false)
        color: button.foreground
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
    }
    Accessible.name: text
}
