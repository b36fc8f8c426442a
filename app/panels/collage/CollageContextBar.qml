import QtQuick
import Tavrilune.Design
import Tavrilune.Collage

// The canvas's left bar: the selected slot's commands, or with no selection the count
// of filled slots, a hint and the command that empties them all.
Item {
    id: root

    required property CollagePanelModel panel
    // The room the bar may take; the hint gives way first.
    property real availableWidth: 10000

    readonly property int selected: panel.selectedSlotID
    readonly property bool slotChosen: selected >= 0 && selected < panel.slotCount
    readonly property bool chosenHasImage: slotChosen && panel.slotImages[String(selected)] !== undefined
    readonly property bool anyImage: Object.keys(panel.slotImages).length > 0
    readonly property bool full: panel.filledSlotCount === panel.slotCount

    implicitWidth: slotChosen ? slotBar.implicitWidth : summary.implicitWidth
    implicitHeight: slotChosen ? slotBar.implicitHeight : summary.implicitHeight

    CollageFloatingSurface {
        id: slotBar
        objectName: "slotBar"
        visible: root.slotChosen

        Row {
            spacing: Units.spacingXXS

            Text {
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: 8
                rightPadding: 8
                text: "格子 " + (root.selected + 1)
                font: ControlStyle.systemFont(11, "semibold")
                color: Theme.textPrimary
            }

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: Units.spacingXXS
                visible: root.chosenHasImage

                CollageBarDivider { anchors.verticalCenter: parent.verticalCenter }
                CollageBarButton {
                    objectName: "fitButton"
                    text: "适应"
                    systemImage: "arrow.up.left.and.arrow.down.right"
                    help: "完整显示整张图片"
                    onClicked: root.panel.fitSelectedSlot()
                }
                CollageBarButton {
                    objectName: "fillButton"
                    text: "铺满"
                    systemImage: "rectangle"
                    help: "铺满格子并居中"
                    onClicked: root.panel.fillSelectedSlot()
                }
                CollageBarDivider { anchors.verticalCenter: parent.verticalCenter }
                CollageBarButton {
                    objectName: "removeSlotButton"
                    text: "移除"
                    systemImage: "trash"
                    help: "移除这张图片（Delete）"
                    isDestructive: true
                    onClicked: root.panel.removeImage(root.selected)
                }
            }

            Text {
                objectName: "emptySlotHint"
                anchors.verticalCenter: parent.verticalCenter
                visible: !root.chosenHasImage
                rightPadding: 8
                text: "点击左侧图片填入此格"
                font: Theme.hintFont
                color: Theme.textMuted
            }
        }
    }

    CollageFloatingSurface {
        id: summary
        objectName: "summaryBar"
        visible: !root.slotChosen
        leftPadding: 10
        rightPadding: root.anyImage ? 4 : 10
        topPadding: root.anyImage ? 4 : 7
        bottomPadding: topPadding

        Row {
            spacing: Units.spacingM

            Text {
                objectName: "fillCounter"
                anchors.verticalCenter: parent.verticalCenter
                text: root.panel.filledSlotCount + "/" + root.panel.slotCount
                font: ControlStyle.systemFont(11, "bold", "rounded")
                color: root.full ? Theme.success : Theme.textSecondary
            }

            Text {
                id: hint
                objectName: "summaryHint"
                anchors.verticalCenter: parent.verticalCenter
                // What the counter, the clear command and the padding leave.
                width: Math.max(0, Math.min(implicitWidth, root.availableWidth - 150))
                elide: Text.ElideRight
                text: root.panel.filledSlotCount > 0 ? "拖动图片调整位置 · 滚轮缩放 · 拖动左上角把手交换格子"
                                                     : "点击左侧图片依次填入，或使用「自动填充」"
                font: Theme.hintFont
                color: Theme.textMuted
                maximumLineCount: 1
            }

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: Units.spacingM
                visible: root.anyImage

                CollageBarDivider { anchors.verticalCenter: parent.verticalCenter }
                CollageBarButton {
                    objectName: "clearButton"
                    text: "清空"
                    systemImage: "trash"
                    help: "清空所有格子"
                    isDestructive: true
                    onClicked: root.panel.clearSlots()
                }
            }
        }
    }
}
