import QtQuick
import Tavrilune.Design
import Tavrilune.Settings

// The look of exported screenshots, the tool a capture starts with, and what the
// recent capture regions keep.
Column {
    id: root

    required property SettingsPanelModel panel

    spacing: 20

    SettingsGroup {
        width: parent.width
        title: "输出样式"
        footer: "复制、贴图和导出截图时应用。"

        SettingsRow {
            title: "截图圆角"

            SettingsNumericControl {
                id: cornerRadius
                objectName: "cornerRadiusControl"
                from: 0
                to: 200
                step: 1
                unit: "pt"
                value: root.panel.screenshotCornerRadius
                onValueModified: {
                    root.panel.setScreenshotCornerRadius(value)
                    cornerRadius.value = Qt.binding(() => root.panel.screenshotCornerRadius)
                }
            }
        }

        SettingsDivider {}

        SettingsRow {
            title: "截图间距"

            SettingsNumericControl {
                id: padding
                objectName: "contentPaddingControl"
                from: 0
                to: 120
                step: 1
                unit: "pt"
                value: root.panel.screenshotContentPadding
                onValueModified: {
                    root.panel.setScreenshotContentPadding(value)
                    padding.value = Qt.binding(() => root.panel.screenshotContentPadding)
                }
            }
        }

        SettingsDivider {}

        SettingsRow {
            title: "截图阴影"
            detail: "阴影大小随间距变化，间距为 0 时不显示。"

            SettingsStoredToggle {
                objectName: "shadowToggle"
                stored: root.panel.screenshotShadowEnabled
                onWritten: value => root.panel.setScreenshotShadowEnabled(value)
            }
        }
    }

    SettingsGroup {
        width: parent.width
        title: "标注与记忆"

        SettingsRow {
            title: "记住上次的标注工具"
            detail: "打开截图时自动选中上次用的标注工具。"

            SettingsStoredToggle {
                objectName: "rememberToolToggle"
                stored: root.panel.rememberLastAnnotationTool
                onWritten: value => root.panel.setRememberLastAnnotationTool(value)
            }
        }

        SettingsDivider {
            visible: defaultToolRow.visible
        }

        SettingsRow {
            id: defaultToolRow
            objectName: "defaultToolRow"
            title: "默认标注工具"
            detail: "打开截图时选中的标注工具。"
            visible: !root.panel.rememberLastAnnotationTool

            SettingsMenuPicker {
                objectName: "defaultToolPicker"
                text: "默认标注工具"
                title: root.panel.defaultAnnotationToolTitle
                selection: root.panel.defaultAnnotationTool
                options: root.panel.annotationToolOptions
                onChosen: value => root.panel.setDefaultAnnotationTool(value)
            }
        }

        SettingsDivider {}

        SettingsRow {
            title: "记住屏幕"
            detail: "保留最近 5 次截图和标注；关闭后立即删除。"

            SettingsStoredToggle {
                objectName: "rememberScreenToggle"
                stored: root.panel.rememberScreenshotScreen
                onWritten: value => root.panel.setRememberScreenshotScreen(value)
            }
        }

        SettingsDivider {}

        SettingsRow {
            title: "文字编号自动重排"
            detail: "删除带编号的文字后，自动填补中间的编号。"

            SettingsStoredToggle {
                objectName: "renumberToggle"
                stored: root.panel.renumberNumberedTextOnDelete
                onWritten: value => root.panel.setRenumberNumberedTextOnDelete(value)
            }
        }
    }
}
