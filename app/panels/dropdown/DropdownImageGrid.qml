// The view's header and footer reach outer ids; binding them to this file (ComponentBehavior:
// Bound) would make Qt 6.4's views refuse to build them, so the lint allows the access.
// qmllint disable unqualified
import QtQuick
import QtQuick.Controls as Controls
import Tavrilune.Design

// The image tab: two columns of square tiles with 8 points around and between them,
// the paging footer under the grid, tiles built only as they scroll into view. A click
// pastes the picture.
Item {
    id: root

    property var panel
    property var page

    readonly property real padding: 8
    readonly property real spacing: 8
    readonly property real tileLength: Math.max(Math.floor((width - 2 * padding - spacing) / 2), 64)

    DropdownPagedEmptyState {
        anchors.fill: parent
        visible: root.page.count === 0
        page: root.page
        panel: root.panel
        systemName: "photo"
        emptyText: "暂无图片记录"
        noMatchText: "没有匹配的图片"
    }

    GridView {
        id: grid
        objectName: "imageGrid"
        anchors.fill: parent
        visible: root.page.count > 0
        clip: true
        model: root.page
        leftMargin: root.padding
        topMargin: root.padding
        cellWidth: root.tileLength + root.spacing
        cellHeight: root.tileLength + root.spacing
        boundsBehavior: Flickable.StopAtBounds
        Controls.ScrollBar.vertical: Controls.ScrollBar { policy: Controls.ScrollBar.AsNeeded }

        delegate: Item {
            id: cell
            required property int index
            required property string recordId
            required property string imagePath
            required property var folderColors
            width: grid.cellWidth
            height: grid.cellHeight

            DropdownMediaTile {
                id: tile
                objectName: "imageTile"
                width: root.tileLength
                height: root.tileLength
                path: cell.imagePath
                missingIcon: "photo"
                fit: "fit"
                background: Theme.bgHighlight
                isSelected: cell.recordId === root.panel.selectedItemID
                Accessible.role: Accessible.Button
                Accessible.name: "粘贴图片"

                TapHandler {
                    acceptedButtons: Qt.LeftButton
                    onTapped: root.panel.pasteRow(root.page.tab, cell.index)
                }

                TapHandler {
                    acceptedButtons: Qt.RightButton
                    onTapped: root.panel.showRecordMenu(root.page.tab, cell.index)
                }

                readonly property FolderFlyoutAnchor flyout: FolderFlyoutAnchor {
                    panel: root.panel
                    target: tile
                    anchorId: cell.recordId
                }

                FolderDots {
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.margins: 6
                    colors: cell.folderColors
                }
            }
        }

        // The grid's trailing spacing is its bottom padding; the footer spans the panel.
        footer: DropdownPagingFooter {
            x: -root.padding
            width: root.width
            page: root.page
            panel: root.panel
        }
    }

    DropdownPageRequester {
        view: grid
        page: root.page
        panel: root.panel
    }

    DropdownSelectionScroller {
        id: scroller
        view: grid
    }

    Connections {
        target: root.panel
        function onSelectedIndexMoved() {
            if (root.panel.selectedItemID.length > 0 && grid.visible) scroller.revealIndex(root.panel.selectedIndex)
        }
    }
}
