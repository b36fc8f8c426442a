import QtQuick
import QtQuick.Layouts
import Tavrilune.Design
import Tavrilune.History

// The header while records are being checked: how many are, how to check more, and the
// bulk actions on them. Checking itself happens on the cards. In a capsule (the
// clothesline's toolbar) it is tighter and keeps only the count and the buttons.
RowLayout {
    id: root

    required property HistoryPanelCommands panel
    property bool inCapsule: false
    readonly property HistoryPanelViewModel model: panel.model
    readonly property int count: model.multiSelectionCount
    readonly property bool hasChecked: count > 0

    spacing: inCapsule ? 10 : 12

    SymbolLabel {
        objectName: "selectionCount"
        Layout.leftMargin: root.inCapsule ? 4 : 0
        text: "已选 " + root.count + " 条"
        symbol: "checkmark.circle.fill"
        pointSize: 13
        font: ControlStyle.systemFont(root.inCapsule ? 12 : 13, "semibold")
        color: Theme.textPrimary
    }

    Text {
        objectName: "selectionHint"
        visible: !root.inCapsule
        text: "单击勾选，Shift 点击连选"
        font: ControlStyle.systemFont(11, "regular")
        color: Theme.textMuted
        maximumLineCount: 1
    }

    Item {
        visible: !root.inCapsule
        Layout.fillWidth: true
        Layout.minimumWidth: 8
    }

    CapsuleButton {
        objectName: "addToFolderButton"
        text: "收藏到"
        symbol: "folder"
        enabled: root.hasChecked
        onClicked: root.panel.showMultiSelectionFolderMenu()
    }

    CapsuleButton {
        objectName: "newFolderButton"
        text: "新建收藏夹"
        symbol: "folder.badge.plus"
        enabled: root.hasChecked
        onClicked: root.model.beginNewGroupFromSelection()
    }

    CapsuleButton {
        objectName: "favoriteSelectionButton"
        readonly property bool favorites: root.model.multiSelectionFavoritesAll
        text: favorites ? "收藏" : "取消收藏"
        symbol: favorites ? "star" : "star.slash"
        enabled: root.hasChecked
        onClicked: root.model.favoriteMultiSelection()
    }

    CapsuleButton {
        objectName: "deleteSelectionButton"
        text: root.model.isConfirmingMultiDelete ? "确认删除 " + root.count + " 条" : "删除"
        symbol: "trash"
        foreground: Theme.danger
        enabled: root.hasChecked
        onClicked: root.model.deleteMultiSelection()
    }

    CapsuleButton {
        objectName: "doneButton"
        text: "完成"
        isProminent: true
        AppToolTip.text: "退出多选（Esc）"
        AppToolTip.visible: hovered
        AppToolTip.delay: 600
        onClicked: root.model.exitMultiSelect()
    }
}
