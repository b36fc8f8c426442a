pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tavrilune.Design
import Tavrilune.History

// The expanded toolbar's commands: the filters, the count, the commands on the selected
// record, multi-select, deletion, settings and close. The commands that need a record
// are disabled without one.
RowLayout {
    id: root

    required property ClotheslinePanelController panel
    property bool listsRecords: true
    property bool showsCollage: false
    readonly property HistoryPanelViewModel model: panel.model

    spacing: Units.spacingXL

    Row {
        objectName: "filterChips"
        spacing: Units.spacingXS

        Repeater {
            model: root.model.filters

            PanelFilterButton {
                required property int index
                required property var modelData
                objectName: "filter-" + index
                anchors.verticalCenter: parent.verticalCenter
                title: modelData.title
                tint: Theme[modelData.tint]
                isSelected: root.model.selectedFilter === index
                onClicked: root.model.selectedFilter = index
            }
        }
    }

    PanelStatusChip {
        objectName: "countChip"
        text: root.model.itemCountText
        systemImage: "clock.arrow.circlepath"
    }

    CapsuleButton {
        objectName: "collageButton"
        visible: root.showsCollage
        isProminent: true
        text: "拼图"
        symbol: "rectangle.grid.2x2"
        AppToolTip.text: "打开拼图窗口"
        AppToolTip.visible: hovered
        AppToolTip.delay: 600
        onClicked: root.panel.openCollage()
    }

    PanelToolbarIconButton {
        objectName: "todoButton"
        systemName: "checklist"
        helpText: "将当前记录转为待办"
        enabled: root.model.hasSelectedRecord
        onClicked: root.model.openInspectorNamed("todo")
    }

    PanelToolbarIconButton {
        objectName: "favoriteButton"
        readonly property bool isFavorite: root.model.selectedRecordIsFavorite
        systemName: isFavorite ? "star.fill" : "star"
        foreground: isFavorite ? Theme.warning : undefined
        helpText: isFavorite ? "取消收藏" : "收藏"
        enabled: root.model.hasSelectedRecord
        onClicked: root.panel.toggleSelectedFavorite()
    }

    PanelToolbarIconButton {
        objectName: "pinButton"
        systemName: "pin.fill"
        helpText: "贴图到屏幕（" + root.model.pinHotKeyText + "）"
        enabled: root.model.hasSelectedRecord
        onClicked: root.panel.pinSelectedRecord()
    }

    PanelToolbarIconButton {
        objectName: "qrCodeButton"
        systemName: "qrcode"
        helpText: "将当前记录转为二维码"
        enabled: root.model.hasSelectedRecord && root.model.selectedRecordHasQRContent
        onClicked: root.model.openInspectorNamed("qrCode")
    }

    PanelToolbarIconButton {
        objectName: "folderButton"
        systemName: "folder"
        helpText: "收藏到收藏夹（Ctrl+G 新建收藏夹）"
        enabled: root.model.hasSelectedRecord
        onClicked: root.panel.showFolderMenu()
    }

    PanelToolbarIconButton {
        objectName: "multiSelectButton"
        systemName: "checkmark.circle"
        helpText: "多选（Ctrl 或 Shift 点击卡片也可以）"
        enabled: root.listsRecords && root.model.displaysRecords
        onClicked: root.model.enterMultiSelect()
    }

    PanelToolbarIconButton {
        objectName: "deleteButton"
        visible: root.listsRecords
        systemName: "trash"
        helpText: "删除当前分类的记录"
        onClicked: root.model.requestDeleteConfirmation()
    }

    PanelToolbarIconButton {
        objectName: "settingsButton"
        systemName: "gearshape"
        helpText: "打开设置"
        onClicked: root.panel.openSettings()
    }

    PanelToolbarIconButton {
        objectName: "closeButton"
        systemName: "xmark"
        helpText: "关闭复制面板"
        onClicked: root.panel.close()
    }
}
