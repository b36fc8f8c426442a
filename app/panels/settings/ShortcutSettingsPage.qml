pragma ComponentBehavior: Bound

import QtQuick
import Tavrilune.Design
import Tavrilune.Settings

// Every global and in-panel hot key, the quick-action rules, and the outcome of the last
// change. A recorded key is applied at once; a key another slot holds is taken from it,
// except the screenshot key.
Column {
    id: root

    required property SettingsPanelModel panel

    // The outcome of a change has come up under the quick actions, likely below what the
    // page shows of itself: whoever scrolls the page brings `message` into view, keeping
    // `field`, the field or button the change came from, where the user sees it.
    signal messageShown(Item message, Item field)

    spacing: 20

    Connections {
        target: root.panel
        function onHotKeyMessageChanged() {
            if (root.panel.hotKeyMessage !== "")
                Qt.callLater(root.showMessage)
        }
    }

    // Once every binding has seen the message, the columns place it where it will stay.
    function showMessage() {
        if (!hotKeyMessage.visible)
            return
        outcome.forceLayout()
        root.forceLayout()
        root.messageShown(hotKeyMessage, root.focusedField())
    }

    // The item of this page that has the keyboard (a field keeps it once it has recorded),
    // or null.
    function focusedField() {
        for (let item = root.Window.activeFocusItem; item; item = item.parent) {
            if (item === root)
                return root.Window.activeFocusItem
        }
        return null
    }

    // One hot key: its title, an optional detail and its shortcut field.
    component ShortcutRow: SettingsRow {
        id: row

        property string slot
        property bool allowsUnmodified: false

        ShortcutRecorderField {
            objectName: "recorder-" + row.slot
            width: 170
            height: 28
            panel: root.panel
            slot: row.slot
            allowsUnmodified: row.allowsUnmodified
        }
    }

    SettingsGroup {
        width: parent.width
        title: "全局快捷键"
        footer: "在任何应用中都可以使用。F1–F20 可以单独作为快捷键。"

        ShortcutRow { title: "历史快捷键"; slot: "history" }
        SettingsDivider {}
        ShortcutRow { title: "待办快捷键"; slot: "todo" }
        SettingsDivider {}
        ShortcutRow { title: "拼图快捷键"; slot: "collage" }
        SettingsDivider {}
        ShortcutRow { title: "截图快捷键"; slot: "screenshot" }
        SettingsDivider {}
        ShortcutRow {
            title: "截图 OCR 快捷键"
            detail: "识别文字（当前构建未提供离线翻译）。"
            slot: "ocrScreenshot"
        }
    }

    SettingsGroup {
        width: parent.width
        title: "面板内快捷键"
        footer: "仅在历史面板或截图标注时生效。"

        ShortcutRow { title: "贴图快捷键"; detail: "将截图或历史内容贴到屏幕。"; slot: "pin" }
        SettingsDivider {}
        ShortcutRow { title: "收藏／取消收藏"; detail: "在历史面板中切换选中记录的收藏状态。"; slot: "favorite" }
        SettingsDivider {}
        ShortcutRow { title: "复制快捷键"; detail: "在截图标注时复制。"; slot: "copy" }
        SettingsDivider {}
        ShortcutRow { title: "上一截图区域"; slot: "previousScreenshotRegion"; allowsUnmodified: true }
        SettingsDivider {}
        ShortcutRow { title: "下一截图区域"; slot: "nextScreenshotRegion"; allowsUnmodified: true }
    }

    QuickActionRules {
        width: parent.width
        panel: root.panel
    }

    Column {
        id: outcome
        width: parent.width
        spacing: 7

        Row {
            spacing: Units.spacingM

            CapsuleButton {
                objectName: "applyHotKeysButton"
                text: "应用快捷键"
                symbol: "checkmark"
                isProminent: true
                enabled: root.panel.hotKeysHaveChanges
                onClicked: root.panel.applyHotKeyDrafts()
            }

            CapsuleButton {
                objectName: "restoreHotKeysButton"
                text: "恢复默认"
                symbol: "arrow.counterclockwise"
                onClicked: root.panel.restoreDefaultHotKeys()
            }
        }

        SettingsFootnote {
            width: parent.width
            text: "冲突时保留当前项并清空原项；截图快捷键优先。按 Delete 可清空。"
        }

        SettingsMessageLine {
            id: hotKeyMessage
            objectName: "hotKeyMessage"
            width: parent.width
            visible: root.panel.hotKeyMessage !== ""
            text: root.panel.hotKeyMessage
            font: ControlStyle.systemFont(11, "medium")
            symbol: root.panel.hotKeyMessageStyle === "success" ? "checkmark.circle.fill"
                                                                 : "exclamationmark.triangle.fill"
            color: root.panel.hotKeyMessageStyle === "success" ? Theme.success
                 : root.panel.hotKeyMessageStyle === "danger" ? Theme.danger : Theme.warning
        }
    }
}
