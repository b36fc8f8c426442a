pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tavrilune.Design
import Tavrilune.Todo

// The status filters, and the new-todo hint where the column has room for it.
Item {
    id: root

    required property TodoPanelModel panel

    Rectangle {
        anchors.fill: parent
        color: Theme.bgElevated
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: Units.spacingM

        Repeater {
            model: [
                {filter: "all", title: "全部", tint: Theme.accent},
                {filter: "today", title: "今天", tint: Theme.warning},
                {filter: "incomplete", title: "未完成", tint: Theme.accentSecondary},
                {filter: "completed", title: "已完成", tint: Theme.success},
            ]

            PanelFilterButton {
                required property var modelData
                objectName: "filter-" + modelData.filter
                title: modelData.title
                tint: modelData.tint
                isCompact: true
                isSelected: root.panel.selectedFilter === modelData.filter
                onClicked: root.panel.selectFilter(modelData.filter)
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 4
            visible: hint.visible
        }

        Text {
            id: hint
            objectName: "newTodoHint"
            visible: root.width >= 285
            text: "Ctrl+N 新建"
            font: ControlStyle.systemFont(10, "medium")
            color: Theme.textMuted
        }

        Item {
            Layout.fillWidth: true
            visible: !hint.visible
        }
    }
}
