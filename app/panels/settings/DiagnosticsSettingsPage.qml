import QtQuick
import Tavrilune.Design
import Tavrilune.Settings

// Feedback by mail with the diagnostic log, and the log itself: export, show, clear.
Column {
    id: root

    required property SettingsPanelModel panel

    spacing: Units.spacingXL

    SettingsGroup {
        objectName: "feedbackGroup"
        width: parent.width

        Item {
            width: parent.width
            height: Math.max(feedbackTexts.implicitHeight, sendButton.implicitHeight) + 28

            Column {
                id: feedbackTexts
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 28 - 12 - sendButton.width
                spacing: 3

                Text {
                    width: parent.width
                    text: "反馈问题或需求"
                    font: ControlStyle.systemFont(13, "medium")
                    color: Theme.textPrimary
                }

                TextEdit {
                    objectName: "feedbackAddress"
                    width: parent.width
                    readOnly: true
                    selectByMouse: true
                    text: "将附带诊断日志，发送到 " + root.panel.contactHandle
                    font: ControlStyle.systemFont(11)
                    color: Theme.textMuted
                    selectionColor: Theme.opacity(Theme.accent, 0.4)
                    selectedTextColor: Theme.textPrimary
                    wrapMode: TextEdit.Wrap
                }
            }

            CapsuleButton {
                id: sendButton
                objectName: "sendFeedbackButton"
                anchors.right: parent.right
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                text: "发送反馈"
                symbol: "envelope"
                isProminent: true
                onClicked: root.panel.sendFeedback()
            }
        }
    }

    SettingsGroup {
        objectName: "logGroup"
        width: parent.width

        Column {
            x: 14
            width: parent.width - 28
            topPadding: 14
            bottomPadding: 14
            spacing: Units.spacingL

            Text {
                width: parent.width
                text: "记录运行与权限状态，不会记录剪贴板内容、待办或截图画面。"
                font: ControlStyle.systemFont(12)
                color: Theme.textMuted
                wrapMode: Text.Wrap
            }

            Row {
                spacing: Units.spacingM

                CapsuleButton {
                    objectName: "exportLogButton"
                    text: "导出日志"
                    symbol: "square.and.arrow.up"
                    onClicked: root.panel.exportDiagnostics()
                }

                CapsuleButton {
                    objectName: "revealLogButton"
                    text: "在文件管理器中显示"
                    symbol: "folder"
                    onClicked: root.panel.revealLogFolder()
                }

                CapsuleButton {
                    objectName: "clearLogButton"
                    text: "清空日志"
                    symbol: "trash"
                    onClicked: root.panel.clearLogs()
                }
            }

            SettingsMessageLine {
                objectName: "diagnosticsMessage"
                width: parent.width
                visible: root.panel.diagnosticsMessage !== ""
                text: root.panel.diagnosticsMessage
                font: ControlStyle.systemFont(11, "medium")
                symbol: root.panel.diagnosticsSucceeded ? "checkmark.circle.fill" : "exclamationmark.triangle.fill"
                color: root.panel.diagnosticsSucceeded ? Theme.success : Theme.danger
            }
        }
    }
}
