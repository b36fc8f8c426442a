import QtQuick
import Tavrilune.Design
import Tavrilune.Capture

// The colour picker's panel beside the pointer: the loupe, the colour's swatch, its text
// in the chosen format and the keys. It only shows; the controller takes every input.
Item {
    id: hud

    required property QtObject controller
    required property ScreenshotOverlayViewModel model

    objectName: "colorPickHUD"
    width: content.implicitWidth + 20
    height: content.implicitHeight + 14
    x: model.colorPickHUDCenter.x - width / 2
    y: model.colorPickHUDCenter.y - height / 2

    ChromeShadow {
        anchors.fill: parent
        anchors.margins: -extent
        role: "panel"
        corner: 10
        color: ScreenshotToolbarChrome.hudShadowColor
        radius: ScreenshotToolbarChrome.hudShadow.radius
        offsetX: ScreenshotToolbarChrome.hudShadow.x
        offsetY: ScreenshotToolbarChrome.hudShadow.y
    }
    ChromeShape {
        anchors.fill: parent
        role: "panel"
        corner: 10
        fillColor: ScreenshotToolbarChrome.panelFill
    }
    ChromeBorder {
        anchors.fill: parent
        anchors.margins: -bleed
        role: "panel"
        corner: 10
        lineWidth: 1
        color: ScreenshotToolbarChrome.panelStroke
        calibrationColor: Theme.accent
    }

    Row {
        id: content
        x: 10
        y: 7
        spacing: 8

        ScreenshotColorLoupe {
            objectName: "colorLoupe"
            anchors.verticalCenter: parent.verticalCenter
            width: 63
            height: 63
            controller: hud.controller
        }
        Rectangle {
            objectName: "pickedSwatch"
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            radius: 4
            color: hud.controller.pickedPreviewColor !== undefined ? hud.controller.pickedPreviewColor : "gray"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.55)
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1
            Text {
                objectName: "pickedText"
                text: hud.controller.pickedColorDisplayString !== "" ? hud.controller.pickedColorDisplayString : "—"
                font: ScreenshotToolbarChrome.font(11, "semibold", true)
                color: ScreenshotToolbarChrome.label
            }
            Text {
                text: "单击复制 · ⇧ 切换格式 · Esc 取消"
                font: ScreenshotToolbarChrome.font(9, "medium", false)
                color: ScreenshotToolbarChrome.secondaryLabel
            }
        }
    }
}
