pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tavrilune.Design
import Tavrilune.History

// The card panel's top strip: the tool row, or the multi-select bar while records are
// being checked. It keeps no state; every action goes to the panel's controller or model.
Item {
    id: root

    required property HistoryPanelController panel
    readonly property HistoryPanelViewModel model: panel.model
    // Filter positions of the model's filter list.
    readonly property int imageFilter: 4
    readonly property int todosFilter: 5
    readonly property bool listsRecords: model.selectedFilter < todosFilter

    clip: true

    ChromeBackdrop {
        anchors.fill: parent
        level: "elevated"
    }

    RowLayout {
        objectName: "standardRow"
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        spacing: Units.spacingXL
        visible: !root.model.isMultiSelecting

        PanelToolbarIconButton {
            objectName: "newestButton"
            compactToolbar: true
            systemName: "arrow.clockwise"
            helpText: "回到最新记录"
            onClicked: root.model.showNewest()
        }

        PanelSearchField {
            objectName: "searchField"
            compactToolbar: true
            Layout.preferredWidth: 280
            placeholder: "搜索内容或来源应用"
            text: root.model.searchText
            focusRequestID: root.model.searchFocusRequestID
            onEdited: (text) => root.model.searchText = text
            onSubmitted: root.panel.submitSearch()
            onFocusStateChanged: (focused) => root.model.isSearchFocused = focused
        }

        Row {
            objectName: "filterChips"
            spacing: Units.spacingM

            Repeater {
                model: root.model.filters

                PanelFilterButton {
                    required property int index
                    required property var modelData
                    objectName: "filter-" + index
                    anchors.verticalCenter: parent.verticalCenter
                    compactToolbar: true
                    title: modelData.title
                    tint: Theme[modelData.tint]
                    isSelected: root.model.selectedFilter === index
                    onClicked: root.model.selectedFilter = index
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 8
        }

        GroupCollectingChip {
            objectName: "collectingChip"
            visible: root.model.collectingGroup !== undefined && root.model.collectingGroup !== null
            group: visible ? root.model.collectingGroup : ({})
            Layout.minimumWidth: 60
            Layout.maximumWidth: 260
            onStop: root.panel.stopCollecting()
        }

        PanelStatusChip {
            objectName: "countChip"
            compactToolbar: true
            text: root.model.itemCountText
            systemImage: "clock.arrow.circlepath"
        }

        CapsuleButton {
            objectName: "collageButton"
            visible: root.model.selectedFilter === root.imageFilter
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
            compactToolbar: true
            systemName: "checklist"
            helpText: "将当前记录转为待办"
            enabled: root.model.hasSelectedRecord
            onClicked: root.model.openInspectorNamed("todo")
        }

        PanelToolbarIconButton {
            objectName: "favoriteButton"
            readonly property bool isFavorite: root.model.selectedRecordIsFavorite
            compactToolbar: true
            systemName: isFavorite ? "star.fill" : "star"
            foreground: isFavorite ? Theme.warning : undefined
            helpText: (isFavorite ? "取消收藏" : "收藏") + "（" + root.model.favoriteHotKeyText + "）"
            enabled: root.model.hasSelectedRecord
            onClicked: root.panel.toggleSelectedFavorite()
        }

        PanelToolbarIconButton {
            objectName: "pinButton"
            compactToolbar: true
            systemName: "pin.fill"
            helpText: "贴图到屏幕（" + root.model.pinHotKeyText + "）"
            enabled: root.model.hasSelectedRecord
            onClicked: root.panel.pinSelectedRecord()
        }

        PanelToolbarIconButton {
            objectName: "qrCodeButton"
            compactToolbar: true
            systemName: "qrcode"
            helpText: "将当前记录转为二维码"
            enabled: root.model.hasSelectedRecord && root.model.selectedRecordHasQRContent
            onClicked: root.model.openInspectorNamed("qrCode")
        }

        PanelToolbarIconButton {
            objectName: "folderButton"
            compactToolbar: true
            systemName: "folder"
            helpText: "收藏到收藏夹（Ctrl+G 新建收藏夹）"
            enabled: root.model.hasSelectedRecord
            onClicked: root.panel.showFolderMenu()
        }

        PanelToolbarIconButton {
            objectName: "multiSelectButton"
            compactToolbar: true
            systemName: "checkmark.circle"
            helpText: "多选（Ctrl 或 Shift 点击卡片也可以）"
            enabled: root.listsRecords && root.model.displaysRecords
            onClicked: root.model.enterMultiSelect()
        }

        PanelToolbarIconButton {
            objectName: "moreButton"
            compactToolbar: true
            systemName: "ellipsis"
            helpText: "更多操作"
            onClicked: root.panel.showMoreMenu()
        }

        PanelToolbarIconButton {
            objectName: "deleteButton"
            compactToolbar: true
            visible: root.listsRecords
            systemName: "trash"
            helpText: "删除当前分类的记录"
            onClicked: root.model.requestDeleteConfirmation()
        }

        PanelToolbarIconButton {
            objectName: "settingsButton"
            compactToolbar: true
            systemName: "gearshape"
            helpText: "打开设置"
            onClicked: root.panel.openSettings()
        }

        PanelToolbarIconButton {
            objectName: "closeButton"
            compactToolbar: true
            systemName: "xmark"
            helpText: "关闭复制面板"
            onClicked: root.panel.close()
        }
    }

    HistoryMultiSelectBar {
        objectName: "multiSelectBar"
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        visible: root.model.isMultiSelecting
        panel: root.panel
    }
}
