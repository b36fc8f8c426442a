pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tavrilune.Design
import Tavrilune.History

// The bulk-delete dialog: what goes, how many records that is, the two options that
// widen it, a key hint and the cancel and delete buttons. Keys never reach it: its host
// hands them to the confirmation's key map, and the dialog shows the result.
Item {
    id: root

    required property HistoryDeleteDialogModel dialog

    readonly property real iconSize: 30
    readonly property real columnSpacing: 12
    readonly property real buttonWidth: 64
    readonly property bool pixelChrome: Theme.buttonChrome === "pixel"
    // Changes animate with the theme's short panel motion; none under reduce motion.
    readonly property int changeDuration: Theme.panelShortDuration
    readonly property int changeEasing: Theme.panelShortEasing

    width: 292
    implicitWidth: 292
    implicitHeight: column.implicitHeight

    Accessible.role: Accessible.Dialog
    Accessible.name: dialog.title

    component DeleteOptionCheckbox: T.AbstractButton {
        id: option

        property bool isOn: false

        implicitWidth: optionRow.implicitWidth
        implicitHeight: 18
        focusPolicy: Qt.NoFocus
        Accessible.role: Accessible.CheckBox
        Accessible.name: text
        Accessible.checkable: true
        Accessible.checked: isOn
        Accessible.description: isOn ? "已勾选" : "未勾选"

        contentItem: Item {}
        background: Row {
            id: optionRow
            spacing: Units.spacingM

            Rectangle {
                objectName: "optionBox"
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                radius: 4
                color: option.isOn ? Theme.accent : "transparent"
                border.width: 1.2
                border.color: option.isOn ? Theme.accent : Theme.opacity(Theme.textMuted, 0.7)
                Behavior on color {
                    enabled: root.changeDuration > 0
                    ColorAnimation { duration: root.changeDuration; easing.type: root.changeEasing }
                }

                SymbolImage {
                    anchors.centerIn: parent
                    visible: option.isOn
                    name: "checkmark"
                    pointSize: 8.5
                    color: "white"
                }
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: option.text
                font: ControlStyle.systemFont(12)
                color: Theme.textPrimary
            }
        }
    }

    component FooterButton: T.AbstractButton {
        id: button

        property bool isDestructive: false
        property bool isFocused: false

        implicitWidth: root.buttonWidth
        implicitHeight: 26
        focusPolicy: Qt.NoFocus
        opacity: enabled ? 1 : 0.45
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.selectable: true
        Accessible.selected: isFocused

        contentItem: Text {
            text: button.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font: ControlStyle.systemFont(12, "semibold")
            color: button.isDestructive ? "white" : Theme.textPrimary
        }

        background: Item {
            Rectangle {
                objectName: "buttonFill"
                anchors.fill: parent
                radius: Theme.controlCorner
                color: button.isDestructive ? Theme.danger : Theme.bgHighlight
                border.width: 1
                border.color: button.isDestructive ? "transparent" : Theme.border
            }

            Rectangle {
                objectName: "focusRing"
                anchors.fill: parent
                anchors.margins: -3
                radius: Theme.controlCorner + 3
                color: "transparent"
                border.width: 2
                border.color: Theme.accent
                opacity: button.isFocused ? 1 : 0
                Behavior on opacity {
                    enabled: root.changeDuration > 0
                    NumberAnimation { duration: root.changeDuration; easing.type: root.changeEasing }
                }
            }
        }
    }

    ChromeShadow {
        anchors.fill: parent
        anchors.margins: -extent
        role: "control"
        shapeStyle: "rounded"
        corner: Theme.controlCorner + 4
        color: root.pixelChrome ? Theme.border : Theme.opacity("black", Theme.trayShadowOpacity)
        radius: 18
        offsetY: 8
    }

    Rectangle {
        objectName: "dialogFill"
        anchors.fill: parent
        radius: Theme.controlCorner + 4
        color: Theme.bgElevated
    }

    Column {
        id: column
        width: parent.width

        // The header, padded 16 at the sides and the top and 14 below.
        Item {
            width: parent.width
            height: header.implicitHeight + 30

        RowLayout {
            id: header
            x: 16
            y: 16
            width: parent.width - 32
            spacing: root.columnSpacing

            Rectangle {
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: root.iconSize
                Layout.preferredHeight: root.iconSize
                radius: root.iconSize / 2
                color: Theme.opacity(Theme.danger, 0.14)

                SymbolImage {
                    anchors.centerIn: parent
                    name: "trash"
                    pointSize: 13
                    color: Theme.danger
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 0

                Text {
                    objectName: "dialogTitle"
                    Layout.fillWidth: true
                    Layout.minimumHeight: 16
                    text: root.dialog.title
                    font: ControlStyle.systemFont(13, "semibold")
                    color: Theme.textPrimary
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }

                Text {
                    objectName: "dialogDetail"
                    Layout.fillWidth: true
                    Layout.topMargin: 3
                    text: root.dialog.detail
                    font: ControlStyle.systemFont(11)
                    color: Theme.textSecondary
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }

                Column {
                    Layout.topMargin: 12
                    spacing: Units.spacingS

                    DeleteOptionCheckbox {
                        objectName: "deleteAllOption"
                        visible: root.dialog.showsDeleteAllOption
                        text: "删除全部历史记录"
                        isOn: root.dialog.deleteAll
                        onClicked: root.dialog.toggleDeleteAll()
                    }

                    DeleteOptionCheckbox {
                        objectName: "includeFavoritesOption"
                        visible: root.dialog.showsIncludeFavoritesOption
                        text: "同时删除收藏和收藏夹"
                        isOn: root.dialog.includeFavorites
                        onClicked: root.dialog.toggleIncludeFavorites()
                    }
                }
            }
        }

        }

        Rectangle {
            objectName: "dialogDivider"
            width: parent.width
            height: Units.dividerThickness
            color: Theme.border
        }

        Item {
            width: parent.width
            height: 26 + 20

        RowLayout {
            id: footer
            x: 16
            y: 10
            width: parent.width - 32
            height: 26
            spacing: Units.spacingM

            Text {
                objectName: "keyHint"
                text: "← → 切换\u3000↩ 执行"
                font: ControlStyle.systemFont(10)
                color: Theme.textDim
                maximumLineCount: 1
            }

            Item {
                Layout.fillWidth: true
                Layout.minimumWidth: 8
            }

            FooterButton {
                objectName: "cancelButton"
                text: "取消"
                isFocused: !root.dialog.focusesConfirm
                onClicked: root.dialog.cancel()
            }

            FooterButton {
                objectName: "deleteButton"
                text: "删除"
                isDestructive: true
                isFocused: root.dialog.focusesConfirm
                enabled: root.dialog.canConfirm
                onClicked: root.dialog.confirm()
            }
        }
        }
    }

    Rectangle {
        objectName: "dialogOutline"
        anchors.fill: parent
        radius: Theme.controlCorner + 4
        color: "transparent"
        border.width: 1
        border.color: Theme.border
    }
}
