// The delegates here take their model data and the outer ids from their context: declared
// required or bound to this file, the Repeater builds them before they have a parent,
// which their anchors read. The lint allows the access.
// qmllint disable unqualified
import QtQuick
import Tavrilune.Design
import Tavrilune.Capture

// The line style choices of the line and pen tools: solid, dashed and wavy samples, the
// chosen one on the accent.
ScreenshotOptionChip {
    id: chip

    required property QtObject controller

    spacing: 3
    tip: controller.document.annotationTool === "pen" ? "画笔线型" : "直线线型（按住 ⇧ 画水平或竖直线）"

    ScreenshotChipLabel {
        text: "线型"
    }
    Repeater {
        model: [{style: "solid", name: "实线"}, {style: "dashed", name: "虚线"}, {style: "wavy", name: "波浪线"}]

        ScreenshotPlainButtonStyle {
            id: choice
            objectName: "lineStyle-" + modelData.style
            readonly property bool chosen: chip.controller.document.lineStyle === modelData.style
            anchors.verticalCenter: parent.verticalCenter
            hoverEnabled: true
            Accessible.name: modelData.name
            Accessible.selected: chosen
            AppToolTip.text: modelData.name
            AppToolTip.visible: hovered
            AppToolTip.delay: 600
            onClicked: {
                chip.controller.document.lineStyle = modelData.style
                chip.controller.document.persistStyle()
            }

            contentItem: Item {
                implicitWidth: 24
                implicitHeight: 14
                ChromeShape {
                    anchors.fill: parent
                    role: "capsule"
                    corner: 4
                    fillColor: choice.chosen ? Theme.accent : "transparent"
                }
                ScreenshotStrokeSample {
                    anchors.centerIn: parent
                    kind: modelData.style
                    color: choice.chosen ? Theme.accentForeground : ScreenshotToolbarChrome.label
                }
            }
        }
    }
}
