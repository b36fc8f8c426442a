pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls as Controls
import Tavrilune.Design

// The QR tab: two columns of white tiles in which each code fills its square without
// smoothing, with its content on at most two lines under it. A click copies the code's
// picture and closes the dropdown.
Item {
    id: root

    property var panel

    readonly property real padding: 8
    readonly property real spacing: 8
    readonly property real tileLength: Math.max(Math.floor((width - 2 * padding - spacing) / 2), 64)
    readonly property font captionFont: ControlStyle.systemFont(11, "medium")

    DropdownEmptyState {
        objectName: "qrEmpty"
        anchors.fill: parent
        visible: grid.count === 0
        readonly property bool searching: root.panel.appliedQuery.length > 0
        systemName: searching ? "magnifyingglass" : "qrcode"
        text: searching ? "没有匹配的二维码" : "暂无二维码"
    }

    FontMetrics {
        id: caption
        font: root.captionFont
    }

    GridView {
        id: grid
        objectName: "qrGrid"
        anchors.fill: parent
        visible: count > 0
        clip: true
        model: root.panel.qrRows
        leftMargin: root.padding
        topMargin: root.padding
        cellWidth: root.tileLength + root.spacing
        // Room for the tile, 6 points and two caption lines under it.
        cellHeight: root.tileLength + 6 + Math.ceil(2 * caption.lineSpacing) + root.spacing
        boundsBehavior: Flickable.StopAtBounds
        Controls.ScrollBar.vertical: Controls.ScrollBar { policy: Controls.ScrollBar.AsNeeded }

        delegate: Item {
            id: cell
            required property int index
            required property var row
            objectName: "qrCell"
            width: grid.cellWidth
            height: grid.cellHeight
            Accessible.role: Accessible.Button
            Accessible.name: "复制二维码，" + row.content

            DropdownMediaTile {
                objectName: "qrTile"
                width: root.tileLength
                height: root.tileLength
                path: cell.row.imagePath
                missingIcon: "qrcode"
                fit: "fill"
                background: "white"
                isSelected: cell.row.id === root.panel.selectedItemID
            }

            Text {
                objectName: "qrCaption"
                y: root.tileLength + 6
                width: root.tileLength
                horizontalAlignment: Text.AlignHCenter
                text: cell.row.caption
                font: root.captionFont
                color: Theme.textSecondary
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }

            TapHandler {
                acceptedButtons: Qt.LeftButton
                onTapped: root.panel.copyQRCodeAt(cell.index)
            }

            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: root.panel.showQRCodeMenu(cell.index)
            }
        }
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
