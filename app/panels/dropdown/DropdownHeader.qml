pragma ComponentBehavior: Bound

import QtQuick
import Tavrilune.Design

// The row of tab buttons with the delete-all and settings buttons at its end. The trash
// keeps its place on the todo and QR tabs, invisible and disabled, so nothing shifts.
Item {
    id: root

    property var panel
    // The shell's callback behind the gear.
    signal openSettings()

    readonly property bool historyTab: panel.selectedTab <= 2

    implicitHeight: row.implicitHeight + 14

    Row {
        id: row
        x: 8
        y: 7
        width: parent.width - 16
        spacing: Units.spacingXXS

        Repeater {
            model: root.panel.tabTitles

            DropdownTabButton {
                required property int index
                required property string modelData
                objectName: "tabButton" + index
                anchors.verticalCenter: parent.verticalCenter
                text: modelData
                isSelected: root.panel.selectedTab === index
                onClicked: root.panel.clickTab(index)
            }
        }

        Item {
            height: 1
            width: Math.max(4, row.width - x - trash.width - gear.width - 2 * row.spacing)
        }

        IconButton {
            id: trash
            objectName: "deleteAllButton"
            anchors.verticalCenter: parent.verticalCenter
            systemName: "trash"
            iconColor: Theme.textMuted
            opacity: root.historyTab ? 1 : 0
            enabled: root.historyTab
            Accessible.ignored: !root.historyTab
            Accessible.name: "删除全部" + root.panel.tabTitles[root.panel.selectedTab]
            AppToolTip.visible: hovered
            AppToolTip.text: Accessible.name
            onClicked: root.panel.requestDeleteConfirmation()
        }

        IconButton {
            id: gear
            objectName: "settingsButton"
            anchors.verticalCenter: parent.verticalCenter
            systemName: "gearshape"
            iconColor: Theme.textMuted
            Accessible.name: "设置"
            AppToolTip.visible: hovered
            AppToolTip.text: "设置"
            onClicked: root.openSettings()
        }
    }
}
