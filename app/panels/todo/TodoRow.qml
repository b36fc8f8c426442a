import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tavrilune.Design

// One todo of the list: accent rail, a metadata line (priority, category, due status)
// and a main line (completion, title and detail, actions). The row decides nothing:
// it reports clicks.
CardSurface {
    id: row

    required property string todoID
    required property string title
    required property string detail
    required property bool isCompleted
    required property string categoryPath
    required property bool hasLink
    required property string priorityTitle
    required property string accent
    required property bool needsAttention
    required property bool hasDueStatus
    required property string dueTitle
    required property string dueSymbol
    required property string accessibilityLabel

    signal selectRequested()
    signal toggleRequested()
    signal editRequested()
    signal openLinkRequested()
    signal deleteRequested()

    readonly property color accentColor: accent === "success" ? Theme.success
                                       : accent === "warning" ? Theme.warning
                                       : accent === "danger" ? Theme.danger : Theme.accent
    readonly property bool showsActions: hover.hovered || isSelected

    implicitHeight: column.implicitHeight
    isAttention: needsAttention

    Accessible.role: Accessible.ListItem
    Accessible.name: accessibilityLabel
    Accessible.description: isSelected ? "已选择；空格切换完成状态，回车编辑" : "单击选择"
    Accessible.selected: isSelected

    HoverHandler { id: hover }

    // The whole row selects; the controls above it take their own clicks.
    MouseArea {
        anchors.fill: parent
        onClicked: row.selectRequested()
    }

    PanelAccentRail {
        id: rail
        height: row.height
        tint: row.accentColor
        isSelected: row.isSelected
    }

    Column {
        id: column
        x: rail.width
        width: row.width - rail.width

        RowLayout {
            id: metadata
            objectName: "todoMetadata"
            x: 12
            width: parent.width - 24
            height: implicitHeight + 16
            spacing: Units.spacingM

            Item {
                Layout.topMargin: 4
                implicitWidth: chipText.implicitWidth + 14
                implicitHeight: chipText.implicitHeight + 6

                Rectangle {
                    anchors.fill: parent
                    radius: height / 2
                    color: Theme.opacity(row.accentColor, 0.14)
                }
                Text {
                    id: chipText
                    objectName: "priorityChip"
                    anchors.centerIn: parent
                    text: row.priorityTitle
                    font: ControlStyle.systemFont(10, "bold")
                    color: row.accentColor
                }
            }

            Text {
                Layout.topMargin: 4
                Layout.maximumWidth: metadata.width / 2
                text: row.categoryPath
                font: ControlStyle.systemFont(10, "semibold")
                color: Theme.textMuted
                maximumLineCount: 1
                elide: Text.ElideRight
            }

            Item { Layout.fillWidth: true }

            SymbolLabel {
                objectName: "dueStatus"
                Layout.topMargin: 4
                visible: row.hasDueStatus
                text: row.dueTitle
                symbol: row.dueSymbol
                pointSize: 13
                color: row.accentColor
                font: ControlStyle.systemFont(10, "semibold")
            }
        }

        RowLayout {
            id: mainLine
            x: 10
            width: parent.width - 20
            spacing: Units.spacingL

            T.AbstractButton {
                objectName: "completionToggle"
                Layout.alignment: Qt.AlignTop
                implicitWidth: 28
                implicitHeight: Units.fieldHeight
                focusPolicy: Qt.NoFocus
                Accessible.name: row.isCompleted ? "标记为未完成" : "标记为完成"
                AppToolTip.text: Accessible.name
                AppToolTip.visible: hovered
                AppToolTip.delay: 600
                hoverEnabled: true
                onClicked: row.toggleRequested()

                contentItem: SymbolImage {
                    name: row.isCompleted ? "checkmark.circle.fill" : "circle"
                    pointSize: 18
                    color: row.isCompleted ? Theme.success : Theme.textMuted
                }
            }

            Column {
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                Layout.bottomMargin: 12
                spacing: Units.spacingS

                Text {
                    objectName: "todoTitle"
                    width: parent.width
                    text: row.title
                    font: {
                        const f = ControlStyle.systemFont(14, "semibold")
                        f.strikeout = row.isCompleted
                        return f
                    }
                    color: row.isCompleted ? Theme.textMuted : Theme.textPrimary
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }

                Text {
                    objectName: "todoDetail"
                    visible: row.detail !== ""
                    width: parent.width
                    text: row.detail
                    font: ControlStyle.systemFont(12)
                    color: Theme.textMuted
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }

            Row {
                objectName: "todoActions"
                Layout.alignment: Qt.AlignTop
                spacing: Units.spacingXS
                opacity: row.showsActions ? 1 : 0.55

                TodoRowAction {
                    objectName: "editAction"
                    systemName: "pencil"
                    iconColor: Theme.textSecondary
                    helpText: "编辑待办"
                    onClicked: row.editRequested()
                }
                TodoRowAction {
                    objectName: "linkAction"
                    visible: row.hasLink
                    systemName: "arrow.up.right"
                    iconColor: Theme.textSecondary
                    helpText: "打开链接"
                    onClicked: row.openLinkRequested()
                }
                TodoRowAction {
                    objectName: "deleteAction"
                    systemName: "trash"
                    iconColor: Theme.danger
                    helpText: "删除待办"
                    onClicked: row.deleteRequested()
                }
            }
        }
    }
}
