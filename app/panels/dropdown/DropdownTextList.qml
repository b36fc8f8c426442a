// The view's header and footer reach outer ids; binding them to this file (ComponentBehavior:
// Bound) would make Qt 6.4's views refuse to build them, so the lint allows the access.
// qmllint disable unqualified
import QtQuick
import QtQuick.Controls as Controls
import Tavrilune.Design

// The text tab: one row per loaded record, the paging footer under the last, rows
// built only as they scroll into view. A click pastes the record.
Item {
    id: root

    property var panel
    property var page

    DropdownPagedEmptyState {
        anchors.fill: parent
        visible: root.page.count === 0
        page: root.page
        panel: root.panel
        systemName: "text.alignleft"
        emptyText: "暂无文本记录"
        noMatchText: "没有匹配的文本"
    }

    ListView {
        id: list
        objectName: "textList"
        anchors.fill: parent
        visible: root.page.count > 0
        clip: true
        model: root.page
        boundsBehavior: Flickable.StopAtBounds
        Controls.ScrollBar.vertical: Controls.ScrollBar { policy: Controls.ScrollBar.AsNeeded }

        delegate: DropdownTextRow {
            id: textRow
            required property int index
            required property string recordId
            objectName: "textRow"
            width: ListView.view.width
            isSelected: recordId === root.panel.selectedItemID
            Accessible.role: Accessible.Button
            Accessible.name: previewLine

            TapHandler {
                acceptedButtons: Qt.LeftButton
                onTapped: root.panel.pasteRow(root.page.tab, index)
            }

            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: root.panel.showRecordMenu(root.page.tab, index)
            }

            readonly property FolderFlyoutAnchor flyout: FolderFlyoutAnchor {
                panel: root.panel
                target: textRow
                anchorId: textRow.recordId
            }
        }

        footer: DropdownPagingFooter {
            width: ListView.view ? ListView.view.width : 0
            page: root.page
            panel: root.panel
        }
    }

    DropdownPageRequester {
        view: list
        page: root.page
        panel: root.panel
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
    }
}
