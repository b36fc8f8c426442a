import QtQuick
import Tavrilune.Design
import Tavrilune.Capture

// A 14-point slider of the option chips. It shows `value` on `from`…`to` (clamped) and
// reports every position of a press and drag through `moved`, from the first pixel and
// unrounded; the owner writes it and binds `value` to what it keeps.
Item {
    id: slider

    property real value: 0
    property real from: 0
    property real to: 1
    signal moved(real value)

    readonly property real fraction: ScreenshotToolbarChrome.sliderFraction(value, from, to)
    // A press or drag is under way; set before the press reports its value, so that
    // whoever follows it acts before the value changes anything.
    property bool pressed: false
    // How far the knob reaches past either end of the track.
    readonly property real knobRadius: 4

    implicitWidth: 56
    implicitHeight: 14

    Rectangle {
        objectName: "track"
        width: slider.width
        height: 2
        y: (slider.height - height) / 2
        radius: 1
        color: ScreenshotToolbarChrome.controlTrack
    }

    Rectangle {
        objectName: "fill"
        width: Math.max(slider.fraction * slider.width, 2)
        height: 2
        y: (slider.height - height) / 2
        radius: 1
        color: Theme.accent
    }

    Item {
        objectName: "knob"
        width: 2 * slider.knobRadius
        height: 2 * slider.knobRadius
        x: slider.fraction * slider.width - slider.knobRadius
        y: (slider.height - height) / 2

        ChromeShadow {
            anchors.fill: parent
            anchors.margins: -extent
            role: "capsule"
            color: Qt.rgba(0, 0, 0, 0.22)
            radius: 0.8
            offsetY: 0.4
        }

        Rectangle {
            anchors.fill: parent
            radius: 4
            color: "white"
        }
    }

    MouseArea {
        anchors.fill: parent
        preventStealing: true
        onPressed: (mouse) => {
            slider.pressed = true
            slider.moved(ScreenshotToolbarChrome.sliderValue(mouse.x, width, slider.from, slider.to))
        }
        onPositionChanged: (mouse) => {
            if (pressed) {
                slider.moved(ScreenshotToolbarChrome.sliderValue(mouse.x, width, slider.from, slider.to))
            }
        }
        onReleased: slider.pressed = false
        onCanceled: slider.pressed = false
    }
}
