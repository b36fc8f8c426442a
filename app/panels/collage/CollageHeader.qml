import QtQuick
import Tavrilune.Design
import Tavrilune.Collage

// The collage panel's header: title, canvas ratio, export scale and size, copy and
// export, and close.
Item {
    id: root

    required property CollagePanelModel panel

    Row {
        id: leading
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 14

        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: Units.spacingM

            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                name: "rectangle.grid.2x2"
                pointSize: 14
                color: Theme.accent
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "拼图"
                font: Theme.sectionTitleFont
                color: Theme.textPrimary
            }
        }

        SettingsSegmentedPicker {
            objectName: "aspectPicker"
            anchors.verticalCenter: parent.verticalCenter
            options: root.panel.aspectOptions
            selection: root.panel.aspectSelection
            onActivated: (value) => root.panel.aspectSelection = value

            AppToolTip.text: "画布比例（切换时保留当前版式）"
            AppToolTip.visible: aspectHover.hovered
            AppToolTip.delay: 600

            HoverHandler {
                id: aspectHover
            }
        }
    }

    Row {
        objectName: "headerTrailing"
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 14

        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: Units.spacingM

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "导出"
                font: Theme.hintFont
                color: Theme.textMuted
            }

            CollageScalePicker {
                objectName: "scalePicker"
                anchors.verticalCenter: parent.verticalCenter
                selection: root.panel.exportScale
                onActivated: (scale) => root.panel.exportScale = scale
            }

            Text {
                objectName: "exportPixelLabel"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(82, implicitWidth)
                text: root.panel.exportPixelLabel
                font: ControlStyle.systemFont(10, "medium", "monospaced")
                color: Theme.textDim

                AppToolTip.text: "导出像素尺寸"
                AppToolTip.visible: sizeHover.hovered
                AppToolTip.delay: 600

                HoverHandler {
                    id: sizeHover
                }
            }
        }

        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: Units.spacingS

            CollageCommandButton {
                objectName: "copyButton"
                anchors.verticalCenter: parent.verticalCenter
                text: "复制"
                systemImage: "doc.on.doc"
                help: "复制拼图到剪贴板（Ctrl+C）"
                enabled: !root.panel.isRendering
                onClicked: root.panel.copyCollage()
            }

            CollageCommandButton {
                objectName: "exportButton"
                anchors.verticalCenter: parent.verticalCenter
                isProminent: true
                text: root.panel.isRendering ? "合成中…" : "导出 PNG"
                systemImage: root.panel.isRendering ? "hourglass" : "square.and.arrow.down"
                help: "保存为 PNG（Ctrl+S）"
                enabled: !root.panel.isRendering
                onClicked: root.panel.exportCollage()
            }
        }

        PanelToolbarIconButton {
            objectName: "closeButton"
            anchors.verticalCenter: parent.verticalCenter
            systemName: "xmark"
            helpText: "关闭（Esc）"
            focusPolicy: Qt.NoFocus
            onClicked: root.panel.close()
        }
    }
}
