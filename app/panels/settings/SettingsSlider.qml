import QtQuick
import QtQuick.Templates as T
import Tavrilune.Design

// A slider over 0…1 that always shows the stored value. The owner stores what
// `written` reports; the knob then reads the store again, so it moves only as far as
// the store took the value.
T.Slider {
    id: control

    property real stored

    signal written(real value)

    readonly property string chrome: Theme.buttonChrome

    from: 0
    to: 1
    value: stored
    hoverEnabled: true
    implicitWidth: 200
    implicitHeight: 20

    onMoved: {
        control.written(value)
        value = Qt.binding(() => control.stored)
    }

    background: Item {
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        width: control.availableWidth
        height: 4

        ChromeShape {
            anchors.fill: parent
            role: "capsule"
            fillColor: Theme.bgHighlight
            strokeColor: Theme.borderSubtle
            strokeWidth: 1
        }

        ChromeShape {
            objectName: "sliderFill"
            width: control.visualPosition * parent.width
            height: parent.height
            visible: width > 0
            role: "capsule"
            fillColor: Theme.accent
        }
    }

    handle: Item {
        objectName: "sliderKnob"
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + (control.availableHeight - height) / 2
        width: 16
        height: 16

        ChromeShape {
            anchors.fill: parent
            role: control.chrome === "brutal" || control.chrome === "pixel" ? "control" : "capsule"
            fillColor: control.chrome === "brutal" ? Theme.textPrimary : "white"
            strokeColor: control.pressed || control.hovered ? Theme.accent : Theme.border
            strokeWidth: 1
        }
    }
}
