// The delegates here take their model data and the outer ids from their context: declared
// required or bound to this file, the Repeater builds them before they have a parent,
// which their anchors read. The lint allows the access.
// qmllint disable unqualified
import QtQuick
import Tavrilune.Design
import Tavrilune.Capture

// The annotation toolbar under the selection: the header, the tools, the colour picker,
// undo and redo, the outputs and the options. Each button calls one controller operation
// and shows what the controller publishes. Its frame goes back to the controller, which
// then leaves presses on it to these controls.
Item {
    id: toolbar

    required property QtObject controller
    required property ScreenshotOverlayViewModel model
    // The space the frame is reported in.
    required property Item overlayRoot

    objectName: "toolbar"
    width: model.toolbarWidth
    height: content.implicitHeight + 16
    x: model.toolbarCenter.x - width / 2
    y: model.toolbarCenter.y - height / 2

    function reportFrame() {
        if (!visible || width <= 0) {
            return
        }
        const topLeft = mapToItem(overlayRoot, 0, 0)
        model.reportToolbarFrame(Qt.rect(topLeft.x, topLeft.y, width, height))
    }
    onXChanged: reportFrame()
    onYChanged: reportFrame()
    onWidthChanged: reportFrame()
    onHeightChanged: reportFrame()
    onVisibleChanged: reportFrame()
    Component.onCompleted: reportFrame()

    ChromeShadow {
        anchors.fill: parent
        anchors.margins: -extent
        role: "panel"
        corner: 12
        color: ScreenshotToolbarChrome.toolbarShadowColor
        radius: ScreenshotToolbarChrome.toolbarShadow.radius
        offsetX: ScreenshotToolbarChrome.toolbarShadow.x
        offsetY: ScreenshotToolbarChrome.toolbarShadow.y
    }
    ChromeShape {
        anchors.fill: parent
        role: "panel"
        corner: 12
        fillColor: ScreenshotToolbarChrome.panelFill
    }
    ChromeBorder {
        anchors.fill: parent
        anchors.margins: -bleed
        role: "panel"
        corner: 12
        lineWidth: 1
        color: ScreenshotToolbarChrome.panelStroke
        calibrationColor: Theme.accent
    }

    Column {
        id: content
        x: 10
        y: 8
        width: toolbar.width - 20
        spacing: 6

        ScreenshotPanelHeader {
            objectName: "panelHeader"
            width: parent.width
            title: "CAPTURE // ANNOTATE"
            detail: toolbar.model.sizeBadgeText
        }

        Row {
            objectName: "buttonRow"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 5

            Repeater {
                model: [
                    {kind: "line", title: "直线标注"},
                    {kind: "pen", title: "画笔"},
                    {kind: "rectangle", title: "矩形标注"},
                    {kind: "arrow", title: "箭头标注"},
                    {kind: "mosaic", title: "马赛克"},
                    {kind: "text", title: "文字"},
                ]
                ScreenshotToolbarButton {
                    objectName: "tool-" + modelData.kind
                    iconName: modelData.kind
                    title: modelData.title
                    isSelected: toolbar.controller.document.annotationTool === modelData.kind && !toolbar.controller.recognition.presented
                    onClicked: toolbar.controller.document.selectAnnotationTool(modelData.kind)
                }
            }
            ScreenshotToolbarDivider {
                anchors.verticalCenter: parent.verticalCenter
            }
            ScreenshotToolbarButton {
                objectName: "button-colorPicker"
                iconName: "colorPicker"
                title: "取色"
                tip: toolbar.controller.isPickingColor ? "退出取色（Esc）" : "取色（单击复制，⇧ 切换格式）"
                isSelected: toolbar.controller.isPickingColor
                onClicked: toolbar.controller.toggleColorPicker()
            }
            ScreenshotToolbarDivider {
                anchors.verticalCenter: parent.verticalCenter
            }
            ScreenshotToolbarButton {
                objectName: "button-undo"
                iconName: "undo"
                title: "撤销"
                tip: "撤销（Ctrl+Z）"
                dimmed: !toolbar.controller.document.canUndo
                onClicked: toolbar.controller.document.undo()
            }
            ScreenshotToolbarButton {
                objectName: "button-redo"
                iconName: "redo"
                title: "重做"
                tip: "取消撤销（Ctrl+Shift+Z）"
                dimmed: !toolbar.controller.document.canRedo
                onClicked: toolbar.controller.document.redo()
            }
            ScreenshotToolbarButton {
                objectName: "button-download"
                iconName: "download"
                title: "下载"
                tip: "保存到文件夹"
                onClicked: toolbar.controller.exporter.save()
            }
            ScreenshotToolbarButton {
                objectName: "button-record"
                iconName: "record"
                title: "录屏"
                tip: "录制选区并导出 GIF / MP4"
                isSelected: toolbar.controller.recording.popoverShown
                dimmed: toolbar.controller.isLongImageSession
                onClicked: toolbar.controller.openRecordPopover()
            }
            ScreenshotToolbarButton {
                objectName: "button-scrollingCapture"
                iconName: "scrollingCapture"
                title: "长截图"
                tip: "长截图：滚动选区内容后拼接"
                dimmed: toolbar.controller.isLongImageSession
                onClicked: toolbar.controller.beginScrollingCapture()
            }
            ScreenshotToolbarButton {
                objectName: "button-ocr"
                iconName: "ocr"
                title: "OCR 文本"
                tip: toolbar.controller.recognition.presented ? "退出 OCR 文本模式（Esc）" : "识别并选择截图文字"
                isSelected: toolbar.controller.recognition.presented
                onClicked: toolbar.controller.toggleOCR()
            }
            ScreenshotToolbarButton {
                objectName: "button-pin"
                iconName: "pin"
                title: "贴图"
                tip: "贴图到屏幕（" + toolbar.controller.pinHotKeyDisplay + "）"
                onClicked: toolbar.controller.exporter.pin()
            }
            ScreenshotToolbarButton {
                objectName: "button-copy"
                iconName: "copy"
                title: "复制"
                tip: "复制到剪贴板（" + toolbar.controller.copyHotKeyDisplay + " / 回车 / 双击选区）"
                isSelected: true
                onClicked: toolbar.controller.exporter.copy()
            }
            ScreenshotToolbarButton {
                objectName: "button-cancel"
                iconName: "cancel"
                title: "取消"
                tip: "取消（Esc）"
                onClicked: toolbar.controller.cancel()
            }
        }

        ScreenshotOptionRow {
            objectName: "optionRow"
            anchors.horizontalCenter: parent.horizontalCenter
            controller: toolbar.controller
            onPaddingDraggedChanged: toolbar.model.holdToolbarPlacement(paddingDragged)
        }
    }
}
