import QtQuick
import QtQuick.Templates as T
import Tavrilune.Design
import Tavrilune.Collage

// The preview's zoom: out, the percentage (a click resets it) and in.
CollageFloatingSurface {
    id: root

    required property CollagePanelModel panel

    Row {
        CollageBarButton {
            objectName: "zoomOut"
            anchors.verticalCenter: parent.verticalCenter
            systemImage: "minus"
            help: "缩小画布"
            onClicked: root.panel.adjustViewportZoom(1 / 1.15)
        }

        T.AbstractButton {
            id: percent
            objectName: "zoomPercent"
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: Math.max(38, label.implicitWidth)
            implicitHeight: 24
            focusPolicy: Qt.NoFocus
            hoverEnabled: true
            Accessible.name: label.text
            AppToolTip.text: "预览缩放，点击还原（Ctrl+0）。Ctrl/Alt + 滚轮缩放，按住空格拖动平移；不影响导出"
            AppToolTip.visible: hovered
            AppToolTip.delay: 600
            onClicked: root.panel.resetViewport()

            contentItem: Text {
                id: label
                objectName: "zoomLabel"
                text: root.panel.viewportZoomPercent + "%"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font: ControlStyle.systemFont(10, "semibold", "monospaced")
                color: Theme.textSecondary
            }
        }

        CollageBarButton {
            objectName: "zoomIn"
            anchors.verticalCenter: parent.verticalCenter
            systemImage: "plus"
            help: "放大画布"
            onClicked: root.panel.adjustViewportZoom(1.15)
        }
    }
}
