pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls as Controls
import Tavrilune.Design
import Tavrilune.Todo

// The scrolling list of the filtered todos, or its placeholder. A new selection is
// brought to the middle of the list.
Item {
    id: root

    required property TodoPanelModel panel

    ChromeBackdrop {
        anchors.fill: parent
        level: "base"
    }

    ListView {
        id: list
        objectName: "todoListView"
        anchors.fill: parent
        clip: true
        spacing: Units.spacingXL
        topMargin: 14
        bottomMargin: 14
        boundsBehavior: Flickable.StopAtBounds
        model: root.panel.todos
        visible: count > 0
        Controls.ScrollBar.vertical: Controls.ScrollBar {}

        delegate: TodoRow {
            x: 14
            width: list.width - 28
            isSelected: root.panel.selectedTodoID === todoID
            onSelectRequested: root.panel.selectTodo(todoID)
            onToggleRequested: root.panel.toggleTodo(todoID)
            onEditRequested: root.panel.editTodo(todoID)
            onOpenLinkRequested: root.panel.openLink(todoID)
            onDeleteRequested: root.panel.deleteTodo(todoID)
        }

        NumberAnimation {
            id: scroll
            target: list
            property: "contentY"
            duration: Theme.panelDuration
            easing.type: Theme.panelEasing
        }

        function centreSelection() {
            const row = root.panel.selectedRow
            if (row < 0) return
            const from = contentY
            positionViewAtIndex(row, ListView.Center)
            const to = contentY
            if (Theme.panelDuration <= 0 || from === to) return
            contentY = from
            scroll.from = from
            scroll.to = to
            scroll.restart()
        }
    }

    Connections {
        target: root.panel
        // After the list has taken in the change that came with the new selection.
        function onScrollToSelectionRequested() { Qt.callLater(list.centreSelection) }
    }

    PanelEmptyState {
        objectName: "todoEmptyState"
        visible: list.count === 0
        x: 14
        y: 14
        width: root.width - 28
        minHeight: 180
        readonly property bool completedFilter: root.panel.selectedFilter === "completed"
        systemName: completedFilter ? "checkmark.seal" : "tray"
        title: completedFilter ? "还没有已完成待办" : "当前筛选没有待办"
        detail: "点击右上角加号或按 Ctrl+N 新建一条待办。"
    }
}
