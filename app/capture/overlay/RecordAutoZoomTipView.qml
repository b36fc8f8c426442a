import QtQuick
import QtQuick.Templates as T
import Tavrilune.Design
import Tavrilune.Capture

// The note that introduces automatic zoom, until it is tried or dismissed.
Rectangle {
    id: tip

    required property RecordSettingsPanelViewModel model

    implicitHeight: content.implicitHeight + 16
    radius: 8
    color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.1)

    Row {
        id: content
        x: 8
        y: 8
        width: parent.width - 16
        spacing: 8

        SymbolImage {
            y: 1
            width: 12
            height: 12
            name: "sparkles"
            pointSize: 12
            color: Theme.accent
        }

        Column {
            width: content.width - 12 - tryButton.width - closeButton.width - 3 * content.spacing
            spacing: 2

            Text {
                width: parent.width
                text: "新功能：自动运镜"
                font: ScreenshotToolbarChrome.font(11, "semibold", false)
                color: ScreenshotToolbarChrome.label
            }
            Text {
                width: parent.width
                text: "录完按点击位置自动推拉镜头（仅 MP4），也可在设置中开启。"
                font: ScreenshotToolbarChrome.font(10, "regular", false)
                color: ScreenshotToolbarChrome.secondaryLabel
                wrapMode: Text.Wrap
            }
        }

        ScreenshotToolButtonStyle {
            id: tryButton
            objectName: "tryAutoZoom"
            isSelected: true
            contentItem: Text {
                text: "试试"
                font: ScreenshotToolbarChrome.font(11, "semibold", false)
                color: tryButton.foreground
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: tip.model.enableAutoZoomFromTip()
        }

        T.AbstractButton {
            id: closeButton
            objectName: "dismissTip"
            implicitWidth: 16
            implicitHeight: 16
            contentItem: SymbolImage {
                name: "xmark"
                pointSize: 9
                color: ScreenshotToolbarChrome.secondaryLabel
            }
            onClicked: tip.model.dismissAutoZoomTip()
            AppToolTip.text: "不再提示"
            AppToolTip.visible: hovered
            AppToolTip.delay: 600
        }
    }
}
