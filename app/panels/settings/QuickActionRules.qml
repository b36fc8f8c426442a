pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tavrilune.Design
import Tavrilune.Settings

// The quick-action rules as a table: what each does, its key and its delete button.
// Every edit is applied and saved at once.
Column {
    id: root

    required property SettingsPanelModel panel

    readonly property bool hasRules: panel.quickActionRules.count > 0

    spacing: 7

    // A menu segment over one field of a rule: the current choice as its title, every
    // choice in its menu, and `write` storing the one picked.
    function segment(label, options, current, write) {
        const chosen = options.find(option => option.value === current)
        return {
            id: label,
            label: label,
            title: chosen ? chosen.title : "",
            options: options.map(option => ({
                id: option.title,
                title: option.title,
                isSelected: option.value === current,
                select: () => write(option.value)
            }))
        }
    }

    SettingsGroupHeader {
        width: parent.width
        title: "快速操作"

        CapsuleButton {
            objectName: "addRuleButton"
            text: "添加规则"
            symbol: "plus"
            onClicked: root.panel.addQuickActionRule()
        }
    }

    SettingsGroup {
        objectName: "rulesGroup"
        width: parent.width
        footer: "全局可用；文本包含链接。按完整历史顺序取第 1–5 项，收藏按最近收藏排序。下载保存到下载文件夹。"

        RowLayout {
            objectName: "rulesHeader"
            x: 14
            width: parent.width - 28
            height: visible ? implicitHeight + 14 : 0
            visible: root.hasRules
            spacing: Units.spacingM

            Text {
                Layout.fillWidth: true
                text: "动作 · 来源 · 序号"
                font: Theme.hintFont
                color: Theme.textMuted
            }

            Text {
                Layout.preferredWidth: 150
                text: "快捷键"
                font: Theme.hintFont
                color: Theme.textMuted
            }

            Item {
                Layout.preferredWidth: Theme.toolbarIconSize
                Layout.preferredHeight: 1
            }
        }

        Repeater {
            model: root.panel.quickActionRules

            Column {
                id: rule

                required property string ruleID
                required property string title
                required property string action
                required property string source
                required property int position

                objectName: "rule-" + ruleID
                width: parent.width

                SettingsDivider {}

                RowLayout {
                    x: 14
                    width: parent.width - 28
                    height: implicitHeight + 14
                    spacing: Units.spacingM

                    SettingsMenuChip {
                        objectName: "ruleChip"
                        Layout.fillWidth: true
                        segments: [
                            root.segment("动作", root.panel.quickActionActionOptions, rule.action,
                                         value => root.panel.setQuickActionAction(rule.ruleID, value)),
                            root.segment("来源", root.panel.quickActionSourceOptions, rule.source,
                                         value => root.panel.setQuickActionSource(rule.ruleID, value)),
                            root.segment("序号", root.panel.quickActionPositionOptions, rule.position,
                                         value => root.panel.setQuickActionPosition(rule.ruleID, value))
                        ]
                    }

                    ShortcutRecorderField {
                        objectName: "ruleRecorder"
                        Layout.preferredWidth: 150
                        Layout.preferredHeight: 28
                        panel: root.panel
                        slot: "quickAction"
                        ruleID: rule.ruleID
                    }

                    PanelToolbarIconButton {
                        objectName: "deleteRuleButton"
                        systemName: "trash"
                        iconPointSize: 13
                        helpText: "删除规则"
                        Accessible.name: "删除规则：" + rule.title
                        onClicked: root.panel.deleteQuickActionRule(rule.ruleID)
                    }
                }
            }
        }

        Text {
            objectName: "noRulesText"
            width: parent.width
            visible: !root.hasRules
            padding: 14
            text: "暂无快速操作，点击添加规则进行配置。"
            font: Theme.hintFont
            color: Theme.textMuted
            wrapMode: Text.Wrap
        }
    }
}
