import QtQuick
import Tavrilune.Design
import Tavrilune.Settings

// What the X server grants the program: synthesised key presses (XTEST) and reading
// the screen. Neither can be requested, so each group only reads its state again.
Column {
    id: root

    required property SettingsPanelModel panel

    spacing: Units.spacingXL

    // One permission: badge, title and status, what it is for, and its refresh.
    component PermissionGroup: SettingsGroup {
        id: group

        property string symbol
        property color tint
        property string heading
        property bool granted
        property string description
        signal refresh()

        Column {
            x: 14
            width: parent.width - 28
            topPadding: 14
            bottomPadding: 14
            spacing: Units.spacingL

            Item {
                width: parent.width
                height: Math.max(badge.height, status.implicitHeight)

                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Units.spacingM

                    AppIcon {
                        id: badge
                        anchors.verticalCenter: parent.verticalCenter
                        systemName: group.symbol
                        size: "sm"
                        style: "badge"
                        badgeColor: group.tint
                    }

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: group.heading
                        font: ControlStyle.systemFont(14, "semibold")
                        color: Theme.textPrimary
                    }
                }

                SymbolLabel {
                    id: status
                    objectName: "permissionStatus"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: group.granted ? "已授权" : "未授权"
                    symbol: group.granted ? "checkmark.circle.fill" : "exclamationmark.triangle.fill"
                    pointSize: 13
                    font: ControlStyle.systemFont(11, "semibold")
                    color: group.granted ? Theme.success : Theme.warning
                }
            }

            Text {
                objectName: "permissionDescription"
                width: parent.width
                text: group.description
                font: ControlStyle.systemFont(12)
                color: Theme.textMuted
                wrapMode: Text.Wrap
            }

            CapsuleButton {
                objectName: "refreshButton"
                text: "刷新状态"
                symbol: "arrow.clockwise"
                onClicked: group.refresh()
            }
        }
    }

    PermissionGroup {
        objectName: "accessibilityGroup"
        width: parent.width
        symbol: "accessibility"
        tint: "#5856d6"
        heading: "辅助功能权限"
        granted: root.panel.accessibilityGranted
        description: root.panel.accessibilityDescription
        onRefresh: root.panel.refreshAccessibility()
    }

    PermissionGroup {
        objectName: "screenCaptureGroup"
        width: parent.width
        symbol: "rectangle.dashed.badge.record"
        tint: "#ff3b30"
        heading: "屏幕录制权限"
        granted: root.panel.screenCaptureGranted
        description: "用于截图和录屏；需要 X 服务器允许读取屏幕内容。"
        onRefresh: root.panel.refreshScreenCapture()
    }
}
