import QtQuick
import Tavrilune.Design
import Tavrilune.Settings

// The history budget as seven texts, checked, previewed and applied with a button, and
// clearing the history. The texts are loaded afresh each time the page appears.
Column {
    id: root

    required property SettingsPanelModel panel

    spacing: 14

    Component.onCompleted: root.panel.loadHistoryDraftFields()

    // One limit: its title, and its text checked against the field's range.
    component BudgetRow: SettingsRow {
        id: row

        property string text
        property string unit
        property real from
        property real to
        signal edited(string text)

        SettingsBudgetField {
            objectName: "budgetField"
            text: row.text
            from: row.from
            to: row.to
            unit: row.unit
            onTextEdited: row.edited(text)
        }
    }

    SettingsGroup {
        objectName: "budgetGroup"
        width: parent.width
        title: "历史与存储预算"
        footer: "实际占用（含收藏）：" + root.panel.historyUsageSummary
                + "。收藏（包括收藏夹里的记录）长期保留，不占普通历史配额。"

        BudgetRow {
            objectName: "countRow"
            title: "历史记录上限"
            text: root.panel.historyCountText
            unit: "条"
            from: 1
            to: 100000
            onEdited: text => root.panel.historyCountText = text
        }

        SettingsDivider {}

        BudgetRow {
            objectName: "textItemRow"
            title: "单条文本上限"
            text: root.panel.historyTextItemText
            unit: "MiB"
            from: 1
            to: 64
            onEdited: text => root.panel.historyTextItemText = text
        }

        SettingsDivider {}

        BudgetRow {
            objectName: "totalRow"
            title: "文本总量上限"
            text: root.panel.historyTotalText
            unit: "MiB"
            from: 16
            to: 16384
            onEdited: text => root.panel.historyTotalText = text
        }

        SettingsDivider {}

        BudgetRow {
            objectName: "imageRow"
            title: "单张图片上限"
            text: root.panel.historyImageText
            unit: "MiB"
            from: 1
            to: 512
            onEdited: text => root.panel.historyImageText = text
        }

        SettingsDivider {}

        BudgetRow {
            objectName: "pixelsRow"
            title: "单张图片像素上限"
            text: root.panel.historyPixelsText
            unit: "MP"
            from: 1
            to: 250
            onEdited: text => root.panel.historyPixelsText = text
        }

        SettingsDivider {}

        BudgetRow {
            objectName: "diskRow"
            title: "图片磁盘总量"
            text: root.panel.historyDiskText
            unit: "GiB"
            from: 1
            to: 1024
            onEdited: text => root.panel.historyDiskText = text
        }

        SettingsDivider {}

        SettingsRow {
            objectName: "retentionRow"
            title: "历史保留时间"
            detail: "选择“永久”仍受条数和容量上限约束。"

            Row {
                spacing: Units.spacingM

                SettingsBudgetField {
                    objectName: "budgetField"
                    text: root.panel.historyRetentionText
                    from: 0
                    to: 3650
                    unit: "天"
                    onTextEdited: root.panel.historyRetentionText = text
                }

                SettingsCheckBox {
                    id: forever
                    objectName: "foreverCheckBox"
                    // Beside the field's frame, not its hint.
                    y: 15 - height / 2
                    text: "永久"
                    checked: root.panel.historyRetentionForever
                    onToggled: {
                        root.panel.setHistoryRetentionForever(checked)
                        checked = Qt.binding(() => root.panel.historyRetentionForever)
                    }
                }
            }
        }
    }

    SettingsMessageLine {
        objectName: "historyDraftError"
        width: parent.width
        visible: root.panel.historyDraftError !== ""
        text: root.panel.historyDraftError
        symbol: "xmark.octagon.fill"
        color: Theme.warning
    }

    SettingsMessageLine {
        objectName: "historyRiskMessage"
        width: parent.width
        visible: root.panel.historyRiskMessage !== ""
        text: root.panel.historyRiskMessage
        symbol: "exclamationmark.triangle.fill"
        color: Theme.warning
    }

    Item {
        width: parent.width
        height: applyButton.implicitHeight

        CapsuleButton {
            objectName: "restoreBudgetButton"
            text: "恢复默认值"
            onClicked: root.panel.restoreDefaultHistoryDraft()
        }

        CapsuleButton {
            id: applyButton
            objectName: "applyBudgetButton"
            anchors.right: parent.right
            text: "应用预算"
            isProminent: true
            onClicked: root.panel.applyHistoryDraft()
        }
    }

    SettingsGroup {
        width: parent.width
        title: "清空"

        SettingsRow {
            title: "清空历史记录"
            detail: "删除剪贴板历史和对应的图片，可选择是否保留收藏和收藏夹；待办和二维码不受影响。"

            CapsuleButton {
                objectName: "clearHistoryButton"
                text: "清空历史…"
                symbol: "trash"
                enabled: !root.panel.isClearingHistory
                onClicked: root.panel.confirmClearHistory()
            }
        }
    }

    SettingsMessageLine {
        objectName: "clearHistoryMessage"
        width: parent.width
        visible: root.panel.clearHistoryMessage !== ""
        text: root.panel.clearHistoryMessage
        symbol: root.panel.clearHistorySucceeded ? "checkmark.circle.fill" : "exclamationmark.triangle.fill"
        color: root.panel.clearHistorySucceeded ? Theme.success : Theme.danger
    }
}
