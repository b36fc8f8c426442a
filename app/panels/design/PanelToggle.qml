import QtQuick
import QtQuick.Templates as T
import Tavrilune.Design

// An on/off switch with its label before it. Under brutal chrome it is the square
// switch with a heavy border; elsewhere a rounded switch tinted with the accent.
// Clicking anywhere on the control flips it.
T.Switch {
    id: control

    property bool small: false

    readonly property bool brutal: Theme.buttonChrome === "brutal"

    hoverEnabled: true
    // A click leaves the keyboard where it was; Tab still reaches the switch.
    focusPolicy: Qt.TabFocus
    padding: 0
    spacing: Units.spacingM
    // The label takes the room before the switch.
    rightPadding: text !== "" ? switchBox.width + spacing : switchBox.width
    implicitWidth: (text !== "" ? implicitContentWidth : 0) + rightPadding
    implicitHeight: Math.max(text !== "" ? implicitContentHeight : 0, switchBox.height)
    opacity: enabled ? 1 : 0.42

    Accessible.role: Accessible.CheckBox
    Accessible.name: text
    Accessible.checked: checked

    contentItem: Text {
        id: label
        visible: control.text !== ""
        text: control.text
        font: control.small ? ControlStyle.kitFootnoteRegularFont : ControlStyle.kitBodyRegularFont
        color: Theme.textPrimary
        verticalAlignment: Text.AlignVCenter
    }

    indicator: Item {
        id: switchBox
        objectName: "switchBox"
        x: control.width - width
        y: (control.height - height) / 2
        width: control.brutal ? 36 : control.small ? 28 : 36
        height: control.brutal ? 20 : control.small ? 16 : 20

        // The square switch of brutal chrome: a 10-point knob with 5 points round it.
        Item {
            anchors.fill: parent
            visible: control.brutal

            Rectangle {
                objectName: "brutalTrack"
                anchors.fill: parent
                color: control.checked ? Theme.accent : Theme.bgBase

                Behavior on color {
                    enabled: !Theme.reduceMotion
                    ColorAnimation { duration: Theme.hoverDuration; easing.type: Theme.hoverEasing }
                }
            }

            Rectangle {
                objectName: "brutalKnob"
                y: 5
                x: control.checked ? parent.width - 15 : 5
                width: 10
                height: 10
                color: control.checked ? Theme.accentForeground : Theme.textPrimary

                Behavior on x {
                    enabled: !Theme.reduceMotion
                    NumberAnimation { duration: Theme.hoverDuration; easing.type: Theme.hoverEasing }
                }
                Behavior on color {
                    enabled: !Theme.reduceMotion
                    ColorAnimation { duration: Theme.hoverDuration; easing.type: Theme.hoverEasing }
                }
            }

            ChromeBorder {
                anchors.fill: parent
                anchors.margins: -bleed
                role: "control"
                lineWidth: 2
                color: Theme.textPrimary
                calibrationColor: Theme.textPrimary
            }
        }

        // The desktop-style switch, tinted with the accent.
        Rectangle {
            objectName: "switchTrack"
            anchors.fill: parent
            visible: !control.brutal
            radius: height / 2
            color: control.checked ? Theme.accent
                                   : Theme.isDark ? Qt.rgba(1, 1, 1, 0.2) : Qt.rgba(0, 0, 0, 0.14)
            border.width: 1
            border.color: Theme.isDark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.08)

            Behavior on color {
                enabled: !Theme.reduceMotion
                ColorAnimation { duration: Theme.hoverDuration; easing.type: Theme.hoverEasing }
            }

            Rectangle {
                objectName: "switchKnob"
                y: 2
                x: control.checked ? parent.width - width - 2 : 2
                width: parent.height - 4
                height: width
                radius: width / 2
                color: "white"
                border.width: 0.5
                border.color: Qt.rgba(0, 0, 0, 0.12)

                Behavior on x {
                    enabled: !Theme.reduceMotion
                    NumberAnimation { duration: Theme.hoverDuration; easing.type: Theme.hoverEasing }
                }
            }
        }
    }
}
