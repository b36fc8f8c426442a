pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls as Controls
import Tavrilune.Design

// The todo tab: the quick-todo field, a divider, then the todos that match the search
// (a click ticks one) or why there are none.
Item {
    id: root

    property var panel
    property alias quickField: quick

    DropdownQuickTodoField {
        id: quick
        objectName: "quickTodoField"
        width: parent.width
        panel: root.panel
    }

    Rectangle {
        id: divider
        anchors.top: quick.bottom
        width: parent.width
        height: Units.dividerThickness
        color: Theme.border
    }

    DropdownEmptyState {
        objectName: "todoEmpty"
        anchors.top: divider.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        visible: list.count === 0
        readonly property bool searching: root.panel.appliedQuery.length > 0
        systemName: searching ? "magnifyingglass" : "checklist"
        text: searching ? "没有匹配的待办" : "暂无待办"
    }

    ListView {
        id: list
        objectName: "todoList"
        anchors.top: divider.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        visible: count > 0
        clip: true
        model: root.panel.todoRows
        boundsBehavior: Flickable.StopAtBounds
        Controls.ScrollBar.vertical: Controls.ScrollBar { policy: Controls.ScrollBar.AsNeeded }

        delegate: DropdownTodoRow {
            id: todoRow
            required property int index
            required property var row
            objectName: "todoRow"
            width: ListView.view.width
            todo: row
            isSelected: row.id === root.panel.selectedItemID

            TapHandler {
                acceptedButtons: Qt.LeftButton
                onTapped: root.panel.toggleTodoAt(todoRow.index)
            }

            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: root.panel.showTodoMenu(todoRow.index)
            }
        }
    }

    DropdownSelectionScroller {
        id: scroller
        view: list
    }

    Connections {
        target: root.panel
        function onSelectedIndexMoved() {
            if (root.panel.selectedItemID.length > 0 && list.visible) scroller.revealIndex(root.panel.selectedIndex)
        }
        function onFocusRequested(field) {
            if (field === 2) quick.focusField()
        }
    }
}
