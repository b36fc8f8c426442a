import QtQuick
import Tavrilune.Design
import Tavrilune.Settings

// The basic switches, where the two edge panels sit, and software updates.
Column {
    id: root

    required property SettingsPanelModel panel

    spacing: 20

    SettingsGroup {
        width: parent.width
        title: "基本"

        SettingsRow {
            title: "暂停监听剪贴板"

            SettingsStoredToggle {
                objectName: "pausedToggle"
                stored: root.panel.isMonitoringPaused
                onWritten: value => root.panel.setMonitoringPaused(value)
            }
        }

        SettingsDivider {}

        SettingsRow {
            objectName: "launchAtLoginRow"
            title: "开机自启动"
            detail: root.panel.launchAtLoginDetail

            SettingsStoredToggle {
                objectName: "launchAtLoginToggle"
                stored: root.panel.launchAtLogin
                onWritten: value => root.panel.setLaunchAtLoginEnabled(value)
            }
        }

        SettingsDivider {}

        SettingsRow {
            title: "点击面板外区域时自动隐藏"

            SettingsStoredToggle {
                objectName: "autoHideToggle"
                stored: root.panel.autoHidePanels
                onWritten: value => root.panel.setAutoHidePanels(value)
            }
        }
    }

    SettingsGroup {
        width: parent.width
        title: "面板布局"

        SettingsRow {
            title: "历史面板形态"
            detail: root.panel.historyPanelStyleDetail

            SettingsSegmentedPicker {
                objectName: "historyStylePicker"
                options: root.panel.historyPanelStyleOptions
                selection: root.panel.historyPanelStyle
                onActivated: value => root.panel.setHistoryPanelStyle(value)
            }
        }

        SettingsDivider {}

        SettingsRow {
            objectName: "historyPlacementRow"
            title: "历史面板位置"
            detail: root.panel.historyPanelPlacementDetail
            isEnabled: root.panel.historyPanelPlacementEnabled

            SettingsSegmentedPicker {
                objectName: "historyPlacementPicker"
                enabled: root.panel.historyPanelPlacementEnabled
                options: root.panel.historyPanelPlacementOptions
                selection: root.panel.historyPanelPlacement
                onActivated: value => root.panel.setHistoryPanelPlacement(value)
            }
        }

        SettingsDivider {}

        SettingsRow {
            title: "待办面板位置"
            detail: "贴靠在屏幕的右侧或左侧边缘。"

            SettingsSegmentedPicker {
                objectName: "todoPlacementPicker"
                options: root.panel.todoPanelPlacementOptions
                selection: root.panel.todoPanelPlacement
                onActivated: value => root.panel.setTodoPanelPlacement(value)
            }
        }
    }

    SettingsGroup {
        width: parent.width
        title: "更新"

        SettingsRow {
            title: "软件更新"
            detail: root.panel.updateStatusDetail

            CapsuleButton {
                objectName: "updateButton"
                text: root.panel.updateButtonTitle
                symbol: root.panel.updateButtonSymbol
                isProminent: root.panel.updateButtonProminent
                enabled: root.panel.hasUpdateChannel
                onClicked: root.panel.checkForUpdates()
            }
        }

        SettingsDivider {}

        SettingsRow {
            objectName: "autoCheckRow"
            title: "自动检查更新"
            detail: "每小时检查一次，发现新版本时发送系统通知。"
            isEnabled: root.panel.hasUpdateChannel

            SettingsStoredToggle {
                objectName: "autoCheckToggle"
                enabled: root.panel.hasUpdateChannel
                stored: root.panel.automaticallyChecks
                onWritten: value => root.panel.setAutomaticallyChecks(value)
            }
        }

        SettingsDivider {}

        SettingsRow {
            objectName: "autoInstallRow"
            title: "自动下载并安装"
            detail: "在后台下载新版本，空闲时自动安装并重新打开 Tavrilune，完成后发送系统通知。"
            isEnabled: root.panel.automaticInstallAvailable

            SettingsStoredToggle {
                objectName: "autoInstallToggle"
                enabled: root.panel.automaticInstallAvailable
                stored: root.panel.automaticallyInstalls
                onWritten: value => root.panel.setAutomaticallyInstalls(value)
            }
        }
    }
}
