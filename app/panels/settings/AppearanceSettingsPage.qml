import QtQuick
import QtQuick.Controls as Controls
import Tavrilune.Design
import Tavrilune.Settings

// The theme, and for a translucent theme how solid its surfaces are.
Column {
    id: root

    required property SettingsPanelModel panel

    spacing: 20

    SettingsThemePicker {
        objectName: "themePicker"
        width: parent.width
        selection: root.panel.theme
        onPicked: theme => root.panel.setTheme(theme)
    }

    SettingsGroup {
        objectName: "solidityGroup"
        width: parent.width
        visible: Theme.supportsTranslucency

        SettingsRow {
            id: solidityRow
            title: "不透明度"

            Row {
                spacing: Units.spacingM

                SettingsSlider {
                    objectName: "soliditySlider"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 200
                    stored: root.panel.surfaceSolidity
                    onWritten: value => root.panel.setSurfaceSolidity(value)
                    Accessible.name: "不透明度"
                    Accessible.description: root.panel.surfaceSolidityDetail
                }

                IconButton {
                    objectName: "solidityReset"
                    anchors.verticalCenter: parent.verticalCenter
                    systemName: "arrow.counterclockwise"
                    iconPointSize: 11
                    enabled: root.panel.surfaceSolidity !== 0
                    onClicked: root.panel.resetSurfaceSolidity()
                    Accessible.name: "恢复主题原样"
                    Controls.ToolTip.text: "恢复主题原样"
                    Controls.ToolTip.visible: hovered
                    Controls.ToolTip.delay: 600
                }
            }
        }

        HoverHandler {
            id: rowHover
        }

        Controls.ToolTip {
            parent: solidityRow
            objectName: "solidityTip"
            text: "卡片和工具条透出桌面看不清时，往右调实。只影响「" + Theme.name + "」。"
            // Not while the page leaves the window: a popup has nowhere to open then.
            visible: rowHover.hovered && solidityRow.Window.window !== null
            delay: 600
            // A page that goes loses its bindings before the tip goes, while the delay
            // may still be running: stop it, or the tip opens with no window.
            Component.onDestruction: close()
        }
    }
}
