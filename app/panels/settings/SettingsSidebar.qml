pragma ComponentBehavior: Bound

import QtQuick
import Tavrilune.Design
import Tavrilune.Settings

// The settings sidebar: the brand, one row per section, and at the bottom the contact
// and the version, each copied by a click.
Item {
    id: root

    required property SettingsPanelModel panel

    ChromeBackdrop {
        anchors.fill: parent
        level: "sidebar"
    }

    Column {
        width: parent.width
        spacing: 14

        Row {
            objectName: "brandHeader"
            x: 14
            topPadding: 18
            spacing: Units.spacingM

            SettingsBrandMark {
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                color: Theme.accent
                Accessible.ignored: true
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, root.width - 28 - 26)
                text: "Tavrilune"
                font: Theme.brandFont
                color: Theme.textPrimary
                maximumLineCount: 1
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Math.floor(font.pixelSize * 0.86)
            }
        }

        Column {
            objectName: "sectionList"
            x: 10
            width: parent.width - 20
            spacing: Units.spacingXS

            Repeater {
                model: root.panel.sections

                SettingsSidebarRow {
                    required property var modelData
                    objectName: "sectionRow-" + modelData.id
                    width: parent.width
                    text: modelData.title
                    symbol: modelData.symbol
                    tint: modelData.tint
                    isSelected: root.panel.selectedSection === modelData.id
                    onClicked: root.panel.selectSection(modelData.id)
                }
            }
        }
    }

    Column {
        objectName: "sidebarFooter"
        x: 8
        width: parent.width - 16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        spacing: Units.spacingXXS

        Text {
            leftPadding: 6
            rightPadding: 6
            bottomPadding: 2
            text: "联系作者"
            font: ControlStyle.systemFont(10, "semibold")
            color: Theme.textMuted
        }

        SettingsCopyableLabel {
            objectName: "contactLabel"
            width: parent.width
            panel: root.panel
            value: root.panel.contactHandle
            accessibilityName: "联系作者"
        }

        SettingsCopyableLabel {
            objectName: "versionLabel"
            width: parent.width
            panel: root.panel
            value: root.panel.versionLabel
            accessibilityName: "版本"
        }
    }
}
