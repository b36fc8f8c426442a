pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tavrilune.Design
import Tavrilune.History

// The inside of a favourites folder's card: its colour dot and name, a mosaic of up to
// four members, and its size, age and whether its popover is open.
Item {
    id: root

    // The folder's card value (HistoryCardValues).
    property var card: ({})
    // The folder's popover is open.
    property bool isExpanded: false
    // The members' pictures, unless already decoded, wait while set.
    property bool deferImageLoads: false
    // What the card shows changed after it was first drawn: a new card value, the
    // popover opened or closed, or a member's picture came.
    signal shownChanged()

    onCardChanged: shownChanged()
    onIsExpandedChanged: shownChanged()

    readonly property color folderColor: card.folderColor ?? Theme.accent
    readonly property var previews: card.previewRecords ?? []

    RowLayout {
        id: header
        x: 12
        y: 10
        width: root.width - 24
        spacing: Units.spacingS

        Rectangle {
            objectName: "folderDot"
            Layout.preferredWidth: 9
            Layout.preferredHeight: 9
            radius: 4.5
            color: root.folderColor
        }

        Text {
            objectName: "folderName"
            Layout.preferredWidth: implicitWidth
            Layout.minimumWidth: 0
            text: root.card.name ?? ""
            font: ControlStyle.systemFont(12, "semibold")
            color: Theme.textPrimary
            maximumLineCount: 1
            elide: Text.ElideRight
        }

        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 4
        }

        SymbolImage {
            Layout.preferredWidth: 10
            Layout.preferredHeight: 10
            name: "folder.fill"
            pointSize: 10
            color: Theme.opacity(root.folderColor, 0.8)
        }
    }

    Item {
        id: mosaic
        objectName: "mosaic"
        x: 12
        y: header.y + header.height + 6
        width: root.width - 24
        height: Math.max(0, footer.y - 8 - y)

        Column {
            anchors.centerIn: parent
            visible: root.previews.length === 0
            spacing: Units.spacingS

            SymbolImage {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "folder"
                pointSize: 20
                color: Theme.textDim
            }

            Text {
                objectName: "emptyFolder"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "空收藏夹"
                font: ControlStyle.systemFont(11, "medium")
                color: Theme.textMuted
            }
        }

        Grid {
            width: parent.width
            visible: root.previews.length > 0
            columns: 2
            spacing: Units.spacingXS

            Repeater {
                model: root.previews

                GroupMosaicTile {
                    required property var modelData
                    objectName: "mosaicTile"
                    width: (mosaic.width - 4) / 2
                    height: root.card.mosaicTileHeight ?? 42
                    record: modelData
                    deferImageLoads: root.deferImageLoads
                    onShownChanged: root.shownChanged()
                }
            }
        }
    }

    RowLayout {
        id: footer
        x: 12
        y: root.height - 10 - height
        width: root.width - 24
        spacing: Units.spacingS

        Text {
            objectName: "memberCount"
            Layout.minimumWidth: implicitWidth
            text: root.card.countText ?? ""
            font: ControlStyle.systemFont(10, "medium")
            color: Theme.textMuted
        }

        Text {
            objectName: "age"
            Layout.preferredWidth: implicitWidth
            Layout.minimumWidth: 0
            text: root.card.ageText ?? ""
            font: ControlStyle.systemFont(10, "medium")
            color: Theme.textDim
            maximumLineCount: 1
            elide: Text.ElideRight
        }

        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 4
        }

        SymbolLabel {
            objectName: "openHint"
            Layout.minimumWidth: implicitWidth
            text: root.isExpanded ? "已打开" : "点击查看"
            symbol: "square.grid.2x2"
            pointSize: 13
            font: ControlStyle.systemFont(10, "medium")
            color: root.folderColor
        }
    }
}
