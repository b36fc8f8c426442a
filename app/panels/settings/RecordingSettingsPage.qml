import QtQuick
import Tavrilune.Design
import Tavrilune.Settings

// The defaults a new recording starts from: its length, rate and format, where it is
// saved, what it shows over the screen, its sound and the automatic camera.
Column {
    id: root

    required property SettingsPanelModel panel

    spacing: 20

    SettingsGroup {
        width: parent.width
        title: "录制参数"

        SettingsRow {
            title: "默认时长"
            detail: "可自定义秒数。开始录制前会按选区估算占用。"

            SettingsNumericControl {
                id: duration
                objectName: "durationControl"
                from: 1
                to: 1800
                step: 1
                unit: "s"
                value: root.panel.recordDuration
                onValueModified: {
                    root.panel.setRecordDuration(value)
                    duration.value = Qt.binding(() => root.panel.recordDuration)
                }
            }
        }

        SettingsDivider {}

        SettingsRow {
            title: "默认帧率"

            SettingsMenuPicker {
                objectName: "fpsPicker"
                text: "默认帧率"
                title: root.panel.recordFPSTitle
                selection: root.panel.recordFPS
                options: root.panel.recordFPSOptions
                onChosen: value => root.panel.setRecordFPS(value)
            }
        }

        SettingsDivider {}

        SettingsRow {
            title: "默认格式"

            SettingsSegmentedPicker {
                objectName: "formatPicker"
                options: root.panel.recordFormatOptions
                selection: root.panel.recordFormat
                onActivated: value => root.panel.setRecordFormat(value)
            }
        }

        SettingsDivider {}

        SettingsRow {
            title: "画质"

            SettingsSegmentedPicker {
                objectName: "qualityPicker"
                options: root.panel.recordQualityOptions
                selection: root.panel.recordQuality
                onActivated: value => root.panel.setRecordQuality(value)
            }
        }
    }

    SettingsGroup {
        width: parent.width
        title: "保存"

        SettingsRow {
            objectName: "outputFolderRow"
            title: "保存位置"
            detail: root.panel.recordPathDetail

            Row {
                spacing: Units.spacingM

                CapsuleButton {
                    objectName: "resetFolderButton"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.panel.hasCustomRecordOutputDirectory
                    text: "恢复默认"
                    onClicked: root.panel.resetRecordOutputDirectory()
                }

                CapsuleButton {
                    objectName: "chooseFolderButton"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "选择…"
                    symbol: "folder"
                    onClicked: root.panel.chooseRecordOutputDirectory()
                }
            }
        }

        SettingsDivider {}

        SettingsRow {
            title: "每次询问保存位置"

            SettingsStoredToggle {
                objectName: "askPathToggle"
                stored: root.panel.recordAskPath
                onWritten: value => root.panel.setRecordAskPath(value)
            }
        }
    }

    SettingsGroup {
        width: parent.width
        title: "画面叠加"

        SettingsRow {
            title: "开始前倒计时"

            SettingsStoredToggle {
                objectName: "countdownToggle"
                stored: root.panel.recordCountdown
                onWritten: value => root.panel.setRecordCountdown(value)
            }
        }

        SettingsDivider {}

        SettingsRow {
            title: "显示光标"

            SettingsStoredToggle {
                objectName: "cursorToggle"
                stored: root.panel.recordShowsCursor
                onWritten: value => root.panel.setRecordShowsCursor(value)
            }
        }

        SettingsDivider {}

        SettingsRow {
            title: "点击效果"

            SettingsStoredToggle {
                objectName: "clickEffectsToggle"
                stored: root.panel.recordClickEffects
                onWritten: value => root.panel.setRecordClickEffects(value)
            }
        }

        SettingsDivider {}

        SettingsRow {
            title: "按键显示"
            detail: "需要辅助功能权限。"

            SettingsStoredToggle {
                objectName: "keyDisplayToggle"
                stored: root.panel.recordKeyHUD
                onWritten: value => root.panel.setRecordKeyHUD(value)
            }
        }
    }

    SettingsGroup {
        width: parent.width
        title: "声音"
        footer: "声音只录进 MP4，GIF 没有声音。同时打开时会混成一条音轨。"

        SettingsRow {
            title: "录制系统声音"
            detail: "把电脑正在播放的声音录进视频。"

            SettingsStoredToggle {
                objectName: "systemAudioToggle"
                stored: root.panel.recordSystemAudio
                onWritten: value => root.panel.setRecordSystemAudio(value)
            }
        }

        SettingsDivider {}

        SettingsRow {
            objectName: "microphoneRow"
            title: "录制麦克风"
            detail: root.panel.microphoneDetail

            SettingsStoredToggle {
                objectName: "microphoneToggle"
                enabled: root.panel.microphoneSupported
                stored: root.panel.recordMicrophone
                onWritten: value => root.panel.setRecordMicrophone(value)
            }
        }
    }

    SettingsGroup {
        width: parent.width
        title: "自动运镜"

        SettingsRow {
            title: "自动运镜"
            detail: "录完按点击位置自动推拉、平移镜头，仅对 MP4 生效。"

            SettingsStoredToggle {
                objectName: "autoZoomToggle"
                stored: root.panel.recordAutoZoom
                onWritten: value => root.panel.setRecordAutoZoom(value)
            }
        }

        SettingsDivider {}

        SettingsRow {
            title: "镜头"
            detail: "远：最多放大 1.5 倍；近：最多放大 2.2 倍。"

            SettingsSegmentedPicker {
                objectName: "zoomIntensityPicker"
                enabled: root.panel.recordAutoZoom
                options: root.panel.recordAutoZoomIntensityOptions
                selection: root.panel.recordAutoZoomIntensity
                onActivated: value => root.panel.setRecordAutoZoomIntensity(value)
            }
        }

        SettingsDivider {}

        SettingsRow {
            title: "灵敏度"
            detail: "高：停止操作后更快拉远镜头；低：镜头停留更久。"

            SettingsSegmentedPicker {
                objectName: "zoomSensitivityPicker"
                enabled: root.panel.recordAutoZoom
                options: root.panel.recordAutoZoomSensitivityOptions
                selection: root.panel.recordAutoZoomSensitivity
                onActivated: value => root.panel.setRecordAutoZoomSensitivity(value)
            }
        }
    }
}
