pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Tavrilune.Design
import Tavrilune.History

// A favourite folder's members as a grid of tiles under a header of the folder's dot,
// name and count and its collect, edit and close buttons. The box is sized from the
// summary's count until the members arrive, three to five columns wide and at most
// three rows high; further rows scroll. It draws no background: its window does.
Item {
    id: root

    required property FolderGridPopoverModel popover

    readonly property real padding: 12
    readonly property real boxWidth: popover.gridWidth + 8
    readonly property real boxHeight: popover.gridHeight + 8

    implicitWidth: boxWidth + 2 * padding
    implicitHeight: padding + header.height + 10 + boxHeight + padding

    RowLayout {
        id: header
        objectName: "folderHeader"
        x: root.padding + 4
        y: root.padding
        width: root.popover.gridWidth
        height: 22
        spacing: Units.spacingM

        Rectangle {
            objectName: "folderDot"
            Layout.preferredWidth: 10
            Layout.preferredHeight: 10
            radius: 5
            color: root.popover.tint
        }

        Text {
            objectName: "folderName"
            // Whole pixels: the layout rounds a width down, and a name a fraction of a
            // pixel too narrow is cut short.
            Layout.fillWidth: true
            Layout.preferredWidth: Math.ceil(implicitWidth)
            Layout.maximumWidth: Math.ceil(implicitWidth)
            text: root.popover.name
            font: ControlStyle.systemFont(13, "semibold")
            color: Theme.textPrimary
            maximumLineCount: 1
            elide: Text.ElideRight
        }

        Text {
            objectName: "folderCount"
            text: root.popover.countText
            font: ControlStyle.systemFont(11, "medium")
            color: Theme.textMuted
        }

        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 8
        }

        Repeater {
            model: [
                {name: "collectButton", symbol: root.popover.isCollecting ? "stop.circle.fill" : "tray.and.arrow.down",
                 size: 12, tinted: root.popover.isCollecting,
                 help: root.popover.isCollecting ? "停止收集" : "开始收集：之后复制的内容自动放进来"},
                {name: "editButton", symbol: "pencil", size: 12, tinted: false, help: "重命名和颜色"},
                {name: "closeButton", symbol: "xmark", size: 11, tinted: false, help: "关闭（Esc）"}
            ]

            T.AbstractButton {
                id: headerButton
                required property var modelData
                required property int index
                objectName: modelData.name
                readonly property string symbol: modelData.symbol
                readonly property string helpText: modelData.help
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
                hoverEnabled: true
                focusPolicy: Qt.NoFocus
                Accessible.role: Accessible.Button
                Accessible.name: modelData.help
                AppToolTip.text: modelData.help
                AppToolTip.visible: hovered
                AppToolTip.delay: 600
                onClicked: index === 0 ? root.popover.toggleCollecting()
                         : index === 1 ? root.popover.edit() : root.popover.close()

                contentItem: SymbolImage {
                    objectName: "headerSymbol"
                    name: headerButton.modelData.symbol
                    pointSize: headerButton.modelData.size
                    color: headerButton.modelData.tinted ? root.popover.tint : Theme.textMuted
                }
            }
        }
    }

    Item {
        id: box
        objectName: "contentBox"
        x: root.padding
        y: root.padding + header.height + 10
        width: root.boxWidth
        height: root.boxHeight

        // Loading: a ring of dots that turns; it draws with any renderer.
        Item {
            objectName: "loadingSpinner"
            anchors.centerIn: parent
            width: 18
            height: 18
            visible: !root.popover.isLoaded

            Repeater {
                model: 8

                Rectangle {
                    required property int index
                    x: 9 + 6.5 * Math.cos(index * Math.PI / 4) - 2
                    y: 9 + 6.5 * Math.sin(index * Math.PI / 4) - 2
                    width: 4
                    height: 4
                    radius: 2
                    color: Theme.textMuted
                    opacity: 0.25 + 0.75 * index / 7
                }
            }

            RotationAnimation on rotation {
                running: !root.popover.isLoaded
                from: 0
                to: 360
                duration: 900
                loops: Animation.Infinite
            }
        }

        Column {
            objectName: "emptyState"
            anchors.centerIn: parent
            spacing: Units.spacingS
            visible: root.popover.isLoaded && root.popover.memberCount === 0

            SymbolImage {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "folder"
                pointSize: 22
                color: Theme.textDim
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "收藏夹是空的"
                font: ControlStyle.systemFont(12, "semibold")
                color: Theme.textPrimary
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "右键记录选「收藏到」，就能放进来。"
                font: ControlStyle.systemFont(11)
                color: Theme.textMuted
            }
        }

        GridView {
            id: grid
            objectName: "memberGrid"
            anchors.fill: parent
            visible: root.popover.isLoaded && root.popover.memberCount > 0
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // A 108 × 112 tile and the 8-point gap after it; the first gap is the box's
            // 4-point padding on either side.
            cellWidth: 116
            cellHeight: 120
            model: root.popover.members

            Controls.ScrollBar.vertical: Controls.ScrollBar {
                objectName: "memberScrollBar"
                policy: grid.contentHeight > grid.height ? Controls.ScrollBar.AlwaysOn : Controls.ScrollBar.AlwaysOff
                implicitWidth: 6
                padding: 1
                contentItem: Rectangle {
                    implicitWidth: 4
                    radius: 2
                    color: Theme.opacity(Theme.textMuted, 0.6)
                }
            }

            delegate: Item {
                id: cell

                required property int index
                required property string key
                required property var card

                readonly property bool isSelected: key === root.popover.selectedKey

                width: grid.cellWidth
                height: grid.cellHeight

                FolderTile {
                    objectName: "memberTile"
                    x: 4
                    y: 4
                    record: cell.card
                    isSelected: cell.isSelected
                    Accessible.ignored: true
                }

                ClotheslineDragSourceView {
                    objectName: "tileSurface"
                    x: 4
                    y: 4
                    width: 108
                    height: 112
                    clickID: cell.card.id ?? ""
                    menuSource: root.popover
                    menuKey: cell.key
                    dragSource: root.popover.tileDragSource
                    dragKey: cell.key
                    onSelect: root.popover.select(cell.index)
                    onDoubleTap: root.popover.doubleTap(cell.index)

                    Accessible.role: Accessible.ListItem
                    Accessible.name: cell.card.accessibilityLabel ?? ""
                    Accessible.description: "双击粘贴"
                    Accessible.selectable: true
                    Accessible.selected: cell.isSelected
                }
            }
        }

        Connections {
            target: root.popover
            function onScrollToTileRequested(index) { grid.positionViewAtIndex(index, GridView.Contain) }
        }
    }
}
