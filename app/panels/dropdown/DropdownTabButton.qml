import QtQuick
import QtQuick.Templates as T
import Tavrilune.Design

// A tab of the header: its title at 11 points, semibold in textPrimary when selected
// and medium in textMuted otherwise, on the selection fill of the dropdown, with the
// hover look; the change of selection moves with the tab motion.
T.Button {
    id: control

    property bool isSelected: false

    hoverEnabled: true
    // A click leaves the keyboard where it was, normally in the search field.
    focusPolicy: Qt.TabFocus
    leftPadding: 7
    rightPadding: 7
    topPadding: 5
    bottomPadding: 5
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    Accessible.name: text

    contentItem: Text {
        objectName: "tabTitle"
        text: control.text
        font: ControlStyle.systemFont(11, control.isSelected ? "semibold" : "medium")
        color: control.isSelected ? Theme.textPrimary : Theme.textMuted
        maximumLineCount: 1
        verticalAlignment: Text.AlignVCenter
    }

    background: CompactHover {
        cornerRadius: 14

        ChromeShape {
            objectName: "tabSelection"
            anchors.fill: parent
            role: "capsule"
            corner: Theme.controlCorner
            fillColor: !control.isSelected ? "transparent"
                     : Theme.buttonChrome === "pixel" ? Theme.bgHighlight : Theme.opacity(Theme.accent, 0.14)

            Behavior on fillColor {
                enabled: !Theme.reduceMotion
                ColorAnimation { duration: Theme.selectionDuration; easing.type: Theme.selectionEasing }
            }
        }
    }
}
