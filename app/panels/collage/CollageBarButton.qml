import QtQuick
import Tavrilune.Design
import Tavrilune.Collage

// A button of the canvas's floating bars: an icon with an optional title, lit under
// the pointer; a destructive one turns to the danger colour only while hovered.
CollagePressButton {
    id: control

    property string systemImage
    property string help
    property bool isDestructive: false

    readonly property bool titled: text !== ""
    readonly property color foreground: isDestructive && hovered ? Theme.danger : Theme.textSecondary

    leftPadding: titled ? 8 : 0
    rightPadding: leftPadding
    implicitWidth: Math.max(24, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(24, implicitContentHeight)

    Accessible.name: titled ? text : help
    AppToolTip.text: help
    AppToolTip.visible: hovered && help !== ""
    AppToolTip.delay: 600

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight

        Row {
            id: label
            anchors.centerIn: parent
            spacing: Units.spacingXS

            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 10
                name: control.systemImage
                pointSize: 10
                color: control.foreground
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.titled
                text: control.text
                font: ControlStyle.systemFont(11, "medium")
                color: control.foreground
                maximumLineCount: 1
            }
        }
    }

    background: ChromeShape {
        role: "control"
        corner: 6
        fillColor: control.hovered ? Theme.bgHighlight : "transparent"
    }
}
