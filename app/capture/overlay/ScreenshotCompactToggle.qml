import QtQuick
import Tavrilune.Design
import Tavrilune.Capture

// A small capsule switch. A click reports the opposite of `isOn` through `toggled`; the
// owner binds `isOn` to what it keeps. The knob slides in 0.14 s, at once under reduced
// motion. Screen readers hear the title and "开" or "关".
ScreenshotPlainButtonStyle {
    id: toggle

    property bool isOn: false
    property string accessibilityTitle
    property real knob: 8
    signal toggled(bool isOn)

    width: 20
    height: 12

    Accessible.role: Accessible.CheckBox
    Accessible.name: accessibilityTitle
    Accessible.checkable: true
    Accessible.checked: isOn
    Accessible.description: isOn ? "开" : "关"

    onClicked: toggled(!isOn)

    contentItem: Item {
        implicitWidth: toggle.width
        implicitHeight: toggle.height

        Rectangle {
            objectName: "toggleTrack"
            anchors.fill: parent
            radius: height / 2
            color: toggle.isOn ? Theme.accent : ScreenshotToolbarChrome.controlTrack
        }

        Rectangle {
            objectName: "toggleKnob"
            width: toggle.knob
            height: toggle.knob
            radius: width / 2
            y: (parent.height - height) / 2
            x: toggle.isOn ? parent.width - width - 2 : 2
            color: "white"

            Behavior on x {
                enabled: !Theme.reduceMotion
                NumberAnimation { duration: 140; easing.type: Easing.InOutQuad }
            }
        }
    }
}
