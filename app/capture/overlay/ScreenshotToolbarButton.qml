import QtQuick
import Tavrilune.Capture
import Tavrilune.Design

// A square icon button of the toolbar. `tip` is its tooltip and `title` its accessible
// name; a dimmed button is disabled and drawn at 0.45.
ScreenshotToolButtonStyle {
    id: button

    property string iconName
    // A symbol outside the toolbar's set, and its size.
    property string symbol: ScreenshotToolbarIcon.systemName(iconName)
    property real pointSize: 13
    property string title
    property string tip: title
    property bool dimmed: false

    isSquare: true
    enabled: !dimmed
    opacity: dimmed ? 0.45 : 1
    hoverEnabled: true

    contentItem: ScreenshotToolbarIconImage {
        symbol: button.symbol
        pointSize: button.pointSize
        title: button.title
        color: button.foreground
    }

    // A press says the user knows the button: its tip stays away until the pointer
    // comes back, and never lingers over what the button opened.
    property bool tipDismissed: false
    onPressedChanged: {
        if (pressed) {
            tipDismissed = true
        }
    }
    onHoveredChanged: {
        if (!hovered) {
            tipDismissed = false
        }
    }

    Accessible.name: title
    AppToolTip.text: tip
    AppToolTip.visible: hovered && !tipDismissed && tip !== ""
    AppToolTip.delay: 600
}
