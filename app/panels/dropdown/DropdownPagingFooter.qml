import QtQuick
import Tavrilune.Design

// What stands under a paged list, the first that applies: the failure with "重试"
// (disabled while the tab loads), the progress row of a list with more to load, the
// note that the cap was reached, or nothing. `message` replaces the tab's own failure.
Item {
    id: root

    property var page
    property var panel
    property string message: ""

    readonly property string shownMessage: message.length > 0 ? message : (page ? page.errorMessage : "")
    readonly property string mode: shownMessage.length > 0 ? "error"
                                 : page && page.hasCursor ? "progress"
                                 : page && page.reachedLimit ? "limit" : "none"
    readonly property font footerFont: ControlStyle.kitFootnoteFont

    implicitWidth: 320
    implicitHeight: mode === "none" ? 0 : column.implicitHeight + 16

    Column {
        id: column
        objectName: "pagingFooter"
        x: 8
        y: 8
        width: root.width - 16
        spacing: Units.spacingXS
        visible: root.mode !== "none"

        Text {
            objectName: "footerMessage"
            visible: root.mode === "error" || root.mode === "limit"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font: root.footerFont
            color: root.mode === "error" ? Theme.danger : Theme.textMuted
            text: root.mode === "error" ? root.shownMessage
                : "这里最多显示 " + (root.panel ? root.panel.maxLoadedRecords : 600) + " 条，更早的记录请在历史面板中搜索"
        }

        DropdownTextButton {
            objectName: "retryButton"
            visible: root.mode === "error"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "重试"
            font: root.footerFont
            enabled: root.page ? !root.page.isLoading : false
            onClicked: if (root.panel && root.page) root.panel.retry(root.page.tab)
        }

        DropdownSpinner {
            objectName: "footerProgress"
            visible: root.mode === "progress"
            anchors.horizontalCenter: parent.horizontalCenter
        }
    }
}
