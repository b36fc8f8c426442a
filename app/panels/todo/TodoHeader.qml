import QtQuick
import QtQuick.Layouts
import Tavrilune.Design
import Tavrilune.Todo

// The panel's top row: reset, status chip, tabs, and the new, pin and close buttons.
Item {
    id: root

    required property TodoPanelModel panel
    // Where the new-todo popover hangs.
    readonly property Item newTodoButton: newTodo

    readonly property bool onTodoTab: panel.selectedTab === "todos"

    ChromeBackdrop {
        anchors.fill: parent
        level: "elevated"
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: Units.spacingM

        PanelToolbarIconButton {
            objectName: "resetFilters"
            systemName: "arrow.clockwise"
            helpText: "重置筛选"
            onClicked: root.panel.resetFilters()
        }

        PanelStatusChip {
            objectName: "statusChip"
            visible: root.width >= 430
            text: root.panel.compactHeaderSubtitle
            systemImage: root.onTodoTab ? "checklist" : "qrcode"
            Accessible.description: root.panel.headerSubtitle
            AppToolTip.text: root.panel.headerSubtitle
            AppToolTip.visible: chipHover.hovered
            AppToolTip.delay: 600

            HoverHandler { id: chipHover }
        }

        Row {
            spacing: Units.spacingM

            PanelFilterButton {
                objectName: "tab-todos"
                title: "待办"
                tint: Theme.accent
                isSelected: root.onTodoTab
                onClicked: root.panel.selectTab("todos")
            }
            PanelFilterButton {
                objectName: "tab-qrCodes"
                title: "二维码"
                tint: Theme.qrTint
                isSelected: !root.onTodoTab
                onClicked: root.panel.selectTab("qrCodes")
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 4
        }

        PanelToolbarIconButton {
            id: newTodo
            objectName: "newTodo"
            visible: root.onTodoTab
            systemName: "plus"
            helpText: "新建待办"
            onClicked: root.panel.beginCreating()
        }

        PanelToolbarIconButton {
            objectName: "pin"
            systemName: root.panel.isPinned ? "pin.fill" : "pin"
            helpText: root.panel.isPinned ? "取消钉住待办面板" : "钉住待办面板"
            foreground: root.panel.isPinned ? Theme.accent : Theme.textMuted
            onClicked: root.panel.togglePinned()
        }

        PanelToolbarIconButton {
            objectName: "close"
            systemName: "xmark"
            helpText: "关闭待办面板"
            onClicked: root.panel.close()
        }
    }
}
