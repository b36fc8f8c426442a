pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls as Controls
import Tavrilune.Design
import Tavrilune.Collage

// The collage panel's left column: the history's images as numbered thumbnails in two
// columns, the auto-fill command, and an empty state while there are none.
Rectangle {
    id: root

    required property CollagePanelModel panel

    readonly property bool isEmpty: panel.imageRecords.length === 0

    color: Theme.bgSidebar

    Item {
        id: header
        objectName: "sourceHeader"
        width: parent.width
        height: autoFill.implicitHeight + 22

        Row {
            x: 12
            anchors.verticalCenter: autoFill.verticalCenter
            spacing: Units.spacingS

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "图片"
                font: Theme.labelFont
                color: Theme.textPrimary
            }

            Text {
                objectName: "imageCount"
                anchors.verticalCenter: parent.verticalCenter
                visible: !root.isEmpty
                text: root.panel.imageRecords.length
                font: ControlStyle.systemFont(10, "semibold", "rounded")
                color: Theme.textDim
            }
        }

        CollageCommandButton {
            id: autoFill
            objectName: "autoFillButton"
            anchors.right: parent.right
            anchors.rightMargin: 12
            y: 12
            isCompact: true
            text: "自动填充"
            systemImage: "sparkles"
            help: "用最近的图片按顺序填满空格"
            enabled: root.panel.canAutoFill
            onClicked: root.panel.autoFill()
        }
    }

    Item {
        objectName: "sourceEmptyState"
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        visible: root.isEmpty

        Column {
            anchors.centerIn: parent
            width: parent.width - 36
            spacing: Units.spacingL

            SymbolImage {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 22
                height: 22
                name: "photo.on.rectangle.angled"
                pointSize: 22
                color: Theme.textDim
            }

            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "还没有图片"
                font: Theme.labelFont
                color: Theme.textSecondary
            }

            Text {
                objectName: "sourceEmptyHint"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "复制或截图后，图片会出现在这里；也可以直接从文件管理器拖入格子。"
                font: Theme.hintFont
                color: Theme.textMuted
                wrapMode: Text.Wrap
            }
        }
    }

    GridView {
        id: grid
        objectName: "sourceGrid"
        anchors.top: header.bottom
        anchors.bottom: footer.top
        x: 12
        // Two columns 8 apart; each cell carries the gap on its right and bottom.
        width: parent.width - 24 + 8
        visible: !root.isEmpty
        clip: true
        cellWidth: width / 2
        cellHeight: cellWidth
        bottomMargin: 12 - 8
        boundsBehavior: Flickable.StopAtBounds
        model: root.panel.imageRecords
        Controls.ScrollBar.vertical: Controls.ScrollBar {
            policy: Controls.ScrollBar.AsNeeded
        }

        delegate: CollageSourceThumbnail {
            required property var modelData
            objectName: "thumbnail-" + modelData.recordID
            width: grid.cellWidth - 8
            height: width
            recordID: modelData.recordID
            path: modelData.path
            slotNumber: root.panel.slotNumberByRecordID[modelData.recordID] || 0
            onActivated: root.panel.fillFromRecord(modelData.recordID)
        }
    }

    Item {
        id: footer
        objectName: "sourceFooter"
        anchors.bottom: parent.bottom
        width: parent.width
        height: root.isEmpty ? 0 : footerText.implicitHeight + 16
        visible: !root.isEmpty

        Rectangle {
            width: parent.width
            height: Units.dividerThickness
            color: Theme.border
        }

        Text {
            id: footerText
            anchors.centerIn: parent
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "点击依次填入 · 拖到指定格子"
            font: Theme.hintFont
            color: Theme.textDim
        }
    }
}
