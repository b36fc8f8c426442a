import QtQuick
import QtQuick.Templates as T
import Tavrilune.Design

// A filter tab: a tinted dot (none when compact) and a title that is never cut. The
// owner keeps the selection; a click only reports itself.
T.AbstractButton {
    id: control

    property string title
    property color tint: Theme.accent
    property bool isSelected: false
    property bool isCompact: false
    property bool compactToolbar: false

    readonly property bool pixelChrome: Theme.buttonChrome === "pixel"

    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    leftPadding: isCompact ? 7 : 10
    rightPadding: isCompact ? 7 : 10
    topPadding: 0
    bottomPadding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: compactToolbar ? 24 : 28
    containmentMask: outline

    Accessible.role: Accessible.PageTab
    Accessible.name: title
    Accessible.selected: isSelected

    contentItem: Row {
        spacing: control.isCompact ? 4 : 6

        Rectangle {
            objectName: "filterDot"
            anchors.verticalCenter: parent.verticalCenter
            visible: !control.isCompact
            width: 7
            height: 7
            radius: 3.5
            color: control.tint
            opacity: control.isSelected ? 1 : 0.55
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.title
            font: Theme.labelFont
            color: control.isSelected ? Theme.textPrimary : Theme.textMuted
            maximumLineCount: 1
        }
    }

    background: Item {
        ChromeShape {
            id: outline
            anchors.fill: parent
            role: "capsule"
            fillColor: "transparent"
        }

        // Hover and selection fade on their own curves.
        ChromeShape {
            anchors.fill: parent
            role: "capsule"
            fillColor: Theme.bgHighlight
            opacity: !control.isSelected && control.hovered ? 1 : 0

            Behavior on opacity {
                enabled: !Theme.reduceMotion
                NumberAnimation { duration: Theme.hoverDuration; easing.type: Theme.hoverEasing }
            }
        }

        ChromeShape {
            anchors.fill: parent
            role: "capsule"
            fillColor: control.pixelChrome ? Theme.bgHighlight : Theme.opacity(Theme.accent, 0.14)
            opacity: control.isSelected ? 1 : 0

            Behavior on opacity {
                enabled: !Theme.reduceMotion
                NumberAnimation { duration: Theme.selectionDuration; easing.type: Theme.selectionEasing }
            }
        }

        ChromeBorder {
            anchors.fill: parent
            anchors.margins: -bleed
            role: "capsule"
            lineWidth: 1
            color: control.isSelected ? Theme.opacity(Theme.accent, 0.54) : "transparent"
            calibrationColor: Theme.accentSecondary
        }
    }
}
