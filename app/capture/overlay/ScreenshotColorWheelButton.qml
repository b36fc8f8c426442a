import QtQuick
import QtQuick.Controls as Controls
import Tavrilune.Design
import Tavrilune.Capture

// The small hue circle that opens the colour wheel. The wheel hangs below the button with
// its arrow pointing up at it, or above it when the window has no room below.
ScreenshotPlainButtonStyle {
    id: button

    required property QtObject controller
    // Room kept between the wheel and the window's bottom edge.
    readonly property real windowMargin: 8

    objectName: "colorWheelButton"
    hoverEnabled: true
    Accessible.name: "色盘"
    AppToolTip.text: "色盘：自由选择颜色"
    AppToolTip.visible: hovered && !popup.visible
    AppToolTip.delay: 600
    onClicked: popup.visible ? popup.close() : popup.open()

    contentItem: Item {
        implicitWidth: 11
        implicitHeight: 11
        ScreenshotColorWheelDisc {
            anchors.fill: parent
            showsSaturation: false
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.width: 0.5
            border.color: Theme.isDark ? Qt.rgba(1, 1, 1, 0.28) : Qt.rgba(0, 0, 0, 0.18)
        }
    }

    Controls.Popup {
        id: popup

        objectName: "colorWheelPopup"
        property bool below: true
        readonly property real arrow: 7

        x: (button.width - width) / 2
        y: below ? button.height + 2 : -height - 2
        padding: 0
        topPadding: below ? arrow : 0
        bottomPadding: below ? 0 : arrow
        closePolicy: Controls.Popup.CloseOnPressOutsideParent | Controls.Popup.CloseOnEscape

        onAboutToShow: {
            wheel.wheelState.start(button.controller.document.annotationColor)
            const window = button.Window.window
            const bottom = button.mapToItem(null, 0, button.height).y + 2 + implicitHeight
            below = window === null || bottom + button.windowMargin <= window.height
        }

        background: Item {
            ChromeShadow {
                anchors.fill: panel
                anchors.margins: -extent
                role: "panel"
                corner: 10
                color: ScreenshotToolbarChrome.popoverShadowColor
                radius: ScreenshotToolbarChrome.popoverShadow.radius
                offsetX: ScreenshotToolbarChrome.popoverShadow.x
                offsetY: ScreenshotToolbarChrome.popoverShadow.y
            }
            ChromeShape {
                id: panel
                x: 0
                y: popup.below ? popup.arrow : 0
                width: parent.width
                height: parent.height - popup.arrow
                role: "panel"
                corner: 10
                fillColor: ScreenshotToolbarChrome.panelFill
            }
            ChromeBorder {
                anchors.fill: panel
                anchors.margins: -bleed
                role: "panel"
                corner: 10
                lineWidth: 1
                color: ScreenshotToolbarChrome.panelStroke
                calibrationColor: Theme.accent
            }
            // The arrow at the button's middle, pointing at its bottom or top edge: half of
            // a square turned on its corner.
            Item {
                objectName: "colorWheelArrow"
                width: 2 * popup.arrow
                height: popup.arrow
                x: (parent.width - width) / 2
                y: popup.below ? 0 : parent.height - popup.arrow
                clip: true
                Rectangle {
                    width: popup.arrow * Math.SQRT2
                    height: width
                    x: popup.arrow - width / 2
                    y: (popup.below ? popup.arrow : 0) - height / 2
                    rotation: 45
                    antialiasing: true
                    color: ScreenshotToolbarChrome.panelFill
                    border.width: 1
                    border.color: ScreenshotToolbarChrome.panelStroke
                }
            }
        }

        contentItem: ScreenshotColorWheel {
            id: wheel
            onCommit: (color) => button.controller.document.updateAnnotationColor(color)
        }
    }
}
