import QtQuick
import Tavrilune.Design

// The rail beside a list row: the row's tint while it rests, the selection accent
// when it is selected, and a little taller then. Give it the row's height.
Item {
    id: root

    property color tint: Theme.accent
    property bool isSelected: false

    readonly property real railWidth: Theme.buttonChrome === "brutal" ? 6 : Theme.buttonChrome === "pixel" ? 4 : 3

    implicitWidth: railWidth
    implicitHeight: 40
    width: railWidth

    Item {
        id: body
        objectName: "railBody"
        anchors.fill: parent
        anchors.topMargin: 10
        anchors.bottomMargin: 10

        transform: Scale {
            origin.x: body.width / 2
            origin.y: body.height / 2
            yScale: root.isSelected ? 1 : 0.78

            Behavior on yScale {
                enabled: !Theme.reduceMotion
                NumberAnimation {
                    duration: Theme.selectionDuration
                    easing.type: Theme.selectionEasing
                    easing.overshoot: Theme.selectionOvershoot
                }
            }
        }

        ChromeShape {
            anchors.fill: parent
            role: "capsule"
            fillColor: Theme.opacity(root.tint, 0.55)
            opacity: root.isSelected ? 0 : 1

            Behavior on opacity {
                enabled: !Theme.reduceMotion
                NumberAnimation { duration: Theme.selectionDuration; easing.type: Theme.selectionEasing }
            }
        }

        ChromeShape {
            anchors.fill: parent
            role: "capsule"
            accentGradient: "selection"
            opacity: root.isSelected ? 1 : 0

            Behavior on opacity {
                enabled: !Theme.reduceMotion
                NumberAnimation { duration: Theme.selectionDuration; easing.type: Theme.selectionEasing }
            }
        }
    }
}
