import QtQuick
import Tavrilune.Design
import Tavrilune.Capture

// A chip's 10-point icon in the label colour.
SymbolImage {
    property string icon
    property string title

    width: 10
    height: 10
    name: ScreenshotToolbarIcon.systemName(icon)
    pointSize: 13
    color: ScreenshotToolbarChrome.label
    Accessible.name: title
}
