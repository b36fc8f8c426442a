import QtQuick
import QtQuick.Controls as Controls
import Tavrilune.Design
import Tavrilune.Capture

// The colour wheel: a disc of hue and saturation with its marker, a brightness slider
// with the colour's swatch, and the colour's hex value. Dragging moves only the wheel;
// the colour goes out through `commit` when a disc drag ends or the slider is let go.
Item {
    id: wheel

    readonly property ScreenshotColorWheelState wheelState: ScreenshotColorWheelState {}
    readonly property real diameter: 150
    signal commit(string color)

    implicitWidth: column.implicitWidth + 24
    implicitHeight: column.implicitHeight + 24

    Column {
        id: column
        x: 12
        y: 12
        spacing: 10

        ScreenshotColorWheelDisc {
            id: disc
            objectName: "colorWheelDisc"
            width: wheel.diameter
            height: wheel.diameter
            brightness: wheel.wheelState.brightness

            Rectangle {
                objectName: "colorWheelMarker"
                width: 14
                height: 14
                radius: 7
                x: disc.width / 2 + Math.cos(2 * Math.PI * wheel.wheelState.hue) * wheel.diameter * wheel.wheelState.saturation / 2 - 7
                y: disc.height / 2 + Math.sin(2 * Math.PI * wheel.wheelState.hue) * wheel.diameter * wheel.wheelState.saturation / 2 - 7
                color: wheel.wheelState.color
                border.width: 2
                border.color: "white"
            }

            MouseArea {
                anchors.fill: parent
                containmentMask: disc
                preventStealing: true
                onPressed: (mouse) => wheel.wheelState.pick(mouse.x, mouse.y, wheel.diameter)
                onPositionChanged: (mouse) => wheel.wheelState.pick(mouse.x, mouse.y, wheel.diameter)
                onReleased: (mouse) => {
                    wheel.wheelState.pick(mouse.x, mouse.y, wheel.diameter)
                    wheel.commit(wheel.wheelState.hexText)
                }
            }
        }

        Row {
            width: wheel.diameter
            spacing: 8

            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 10
                name: "sun.min"
                pointSize: 10
                color: Theme.textMuted
            }
            Controls.Slider {
                id: slider
                objectName: "brightnessSlider"
                anchors.verticalCenter: parent.verticalCenter
                width: wheel.diameter - 10 - 22 - 16
                from: wheel.wheelState.minimumBrightness
                to: 1
                value: wheel.wheelState.brightness
                onMoved: wheel.wheelState.brightness = value
                onPressedChanged: {
                    if (!pressed) {
                        wheel.commit(wheel.wheelState.hexText)
                    }
                }
            }
            Rectangle {
                objectName: "colorWheelSwatch"
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 14
                radius: 4
                color: wheel.wheelState.color
                border.width: 1
                border.color: Theme.border
            }
        }

        Text {
            objectName: "colorWheelHex"
            text: wheel.wheelState.hexText
            font: ScreenshotToolbarChrome.font(10, "medium", true)
            color: Theme.textMuted
        }
    }
}
