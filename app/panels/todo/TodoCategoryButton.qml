import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tavrilune.Design

// One category of the rail: selection bar, title and count badge.
T.AbstractButton {
    id: control

    property string title
    property int count: 0
    property bool isSelected: false

    readonly property string chrome: Theme.buttonChrome

    objectName: "category-" + title
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    leftPadding: 10
    rightPadding: 10
    topPadding: 0
    bottomPadding: 0
    implicitHeight: Math.max(36, implicitContentHeight)
    containmentMask: shape

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.selected: isSelected
    AppToolTip.text: title
    AppToolTip.visible: hovered
    AppToolTip.delay: 600

    background: Item {
        ChromeShape {
            id: shape
            anchors.fill: parent
            role: "card"
            fillColor: "transparent"
        }
        ChromeShape {
            anchors.fill: parent
            role: "card"
            fillColor: control.chrome === "pixel" ? Theme.bgHighlight : Theme.opacity(Theme.accent, 0.14)
            opacity: control.isSelected ? 1 : 0

            Behavior on opacity {
                enabled: Theme.panelDuration > 0
                NumberAnimation { duration: Theme.panelDuration; easing.type: Theme.panelEasing }
            }
        }
        ChromeBorder {
            anchors.fill: parent
            anchors.margins: -bleed
            // Some chromes draw their outline whatever its colour.
            visible: control.isSelected
            role: "card"
            lineWidth: 1
            color: Theme.opacity(Theme.accent, 0.55)
            calibrationColor: Theme.accentSecondary
        }
    }

    contentItem: RowLayout {
        spacing: Units.spacingM

        Rectangle {
            objectName: "categorySelectionBar"
            implicitWidth: control.chrome === "brutal" ? 6 : control.chrome === "pixel" ? 4 : 3
            implicitHeight: 16
            radius: 1.5
            color: control.isSelected ? Theme.accent : "transparent"
        }

        Text {
            Layout.fillWidth: true
            text: control.title
            font: ControlStyle.systemFont(13, control.isSelected ? "semibold" : "medium")
            color: control.isSelected ? Theme.textPrimary : Theme.textMuted
            maximumLineCount: 1
            elide: Text.ElideRight
        }

        Item {
            implicitWidth: countText.implicitWidth + 12
            implicitHeight: countText.implicitHeight + 6

            ChromeShape {
                anchors.fill: parent
                role: "capsule"
                fillColor: Theme.bgHighlight
            }
            Text {
                id: countText
                objectName: "categoryCount"
                anchors.centerIn: parent
                text: control.count
                font: ControlStyle.systemFont(11, "semibold")
                color: Theme.textMuted
            }
        }
    }
}
