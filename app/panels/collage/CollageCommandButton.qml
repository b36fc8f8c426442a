import QtQuick
import Tavrilune.Design
import Tavrilune.Collage

// A command of the collage panel: an icon and a title, prominent on the accent or plain,
// normal or compact. A full-width one is stretched by its parent. Disabled, it is
// faint and ignores the pointer.
CollagePressButton {
    id: control

    property string systemImage
    property string help
    property bool isProminent: false
    property bool isCompact: false
    property bool isFullWidth: false

    // Only an enabled button lights up under the pointer.
    readonly property bool isHovering: hovered && enabled
    readonly property color foreground: isProminent ? Theme.accentForeground : Theme.textPrimary

    leftPadding: isCompact ? 8 : 12
    rightPadding: leftPadding
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(isCompact ? 24 : 28, implicitContentHeight)
    restingOpacity: enabled ? 1 : 0.45

    Accessible.name: text
    AppToolTip.text: help
    AppToolTip.visible: hovered && help !== ""
    AppToolTip.delay: 600

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight

        Row {
            id: label
            anchors.centerIn: parent
            spacing: 5

            SymbolImage {
                objectName: "commandIcon"
                anchors.verticalCenter: parent.verticalCenter
                width: control.isCompact ? 10 : 11
                height: width
                name: control.systemImage
                pointSize: width
                color: control.foreground
            }

            Text {
                objectName: "commandTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                font: ControlStyle.systemFont(control.isCompact ? 11 : 12, "semibold")
                color: control.foreground
                maximumLineCount: 1
            }
        }
    }

    background: Item {
        ChromeShape {
            objectName: "commandFill"
            anchors.fill: parent
            role: "control"
            corner: 7
            fillColor: control.isProminent ? (control.isHovering ? Theme.opacity(Theme.accent, 0.88) : Theme.accent)
                                           : (control.isHovering ? Theme.bgHover : Theme.bgHighlight)

            Behavior on fillColor {
                enabled: !Theme.reduceMotion
                ColorAnimation { duration: Theme.hoverDuration; easing.type: Theme.hoverEasing }
            }
        }

        ChromeBorder {
            objectName: "commandOutline"
            anchors.fill: parent
            anchors.margins: -bleed
            role: "control"
            corner: 7
            lineWidth: 1
            color: control.isProminent ? "transparent" : Theme.borderSubtle
            calibrationColor: Theme.accentSecondary
        }
    }
}
