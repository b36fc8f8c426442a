import QtQuick
import QtQuick.Templates as T
import Tavrilune.Design

// One section of the sidebar: its icon and title, filled with the accent and marked by
// the rail at its leading edge while selected.
T.AbstractButton {
    id: control

    property string symbol
    property color tint
    property bool isSelected: false

    readonly property string chrome: Theme.buttonChrome

    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    implicitHeight: 32
    leftPadding: 10
    rightPadding: 10

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.selected: isSelected

    background: Item {
        HoverSurface {
            anchors.fill: parent
            cornerRadius: 8
            hovering: control.hovered && !control.isSelected
        }

        ChromeShape {
            objectName: "selectionFill"
            anchors.fill: parent
            role: "control"
            corner: 8
            fillColor: control.chrome === "pixel" ? Theme.bgHighlight : Theme.opacity(Theme.accent, 0.14)
            opacity: control.isSelected ? 1 : 0

            Behavior on opacity {
                enabled: !Theme.reduceMotion
                NumberAnimation { duration: Theme.selectionDuration; easing.type: Theme.selectionEasing }
            }
        }

        ChromeBorder {
            anchors.fill: parent
            anchors.margins: -bleed
            role: "control"
            corner: 8
            lineWidth: 1
            color: control.isSelected ? Theme.opacity(Theme.accent, 0.4) : "transparent"
            calibrationColor: Theme.accentSecondary
        }

        ChromeShape {
            objectName: "selectionRail"
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            width: control.chrome === "brutal" ? 6 : control.chrome === "pixel" ? 4 : 3
            height: 18
            role: "capsule"
            corner: Theme.controlCorner
            accentGradient: "selection"
            opacity: control.isSelected ? 1 : 0

            Behavior on opacity {
                enabled: !Theme.reduceMotion
                NumberAnimation { duration: Theme.selectionDuration; easing.type: Theme.selectionEasing }
            }
        }
    }

    contentItem: Row {
        spacing: Units.spacingL

        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            systemName: control.symbol
            size: "md"
            style: control.isSelected ? "solid" : "plain"
            solidFill: control.tint
            solidForeground: "white"
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            font: ControlStyle.systemFont(13, control.isSelected ? "semibold" : "medium")
            color: control.isSelected ? Theme.textPrimary : Theme.textMuted
        }
    }
}
