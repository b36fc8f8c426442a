import QtQuick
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
            AppToolTip.text: "卡片和工具条透出桌面看不清时，往右调实。只影响「" + Theme.name + "」。"
            AppToolTip.visible: rowHover.hovered
            AppToolTip.delay: 600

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
                    AppToolTip.text: "恢复主题原样"
                    AppToolTip.visible: hovered
                    AppToolTip.delay: 600
                }
            }
        }

        HoverHandler {
            id: rowHover
        }
    }
}
