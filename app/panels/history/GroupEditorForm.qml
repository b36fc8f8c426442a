pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tavrilune.Design
import Tavrilune.History

// The folder editor: title, the count a new folder receives, save and close; the name;
// eight colour swatches; the collect switch. It owns no data: the owner binds the three
// values and stores what the `edited` signals report.
Item {
    id: root

    property bool isNew: true
    property int recordCount: 0
    property string name
    property int colorIndex: 0
    property bool collects: false

    readonly property bool canConfirm: name.trim() !== ""
    readonly property int selectedSlot: HistoryCardStyle.folderColorSlot(colorIndex)

    signal nameEdited(string name)
    signal colorIndexEdited(int colorIndex)
    signal collectsEdited(bool collects)
    signal confirmed()
    signal cancelled()

    function confirm() {
        if (canConfirm) confirmed()
    }

    // Every showing puts the typing into the name.
    function focusName() { Qt.callLater(() => nameField.input.forceActiveFocus()) }
    onVisibleChanged: if (visible) focusName()
    Component.onCompleted: focusName()

    implicitWidth: 380
    implicitHeight: column.implicitHeight + 24

    Rectangle {
        anchors.fill: parent
        color: Theme.bgElevated
    }

    ColumnLayout {
        id: column
        x: 12
        y: 12
        width: root.width - 24
        spacing: Units.spacingM

        RowLayout {
            Layout.fillWidth: true
            spacing: Units.spacingM

            SymbolLabel {
                objectName: "editorTitle"
                Layout.minimumWidth: 0
                Layout.preferredWidth: implicitWidth
                text: root.isNew ? "新建收藏夹" : "编辑收藏夹"
                symbol: "folder"
                pointSize: 13
                font: ControlStyle.systemFont(13, "semibold")
                color: Theme.textPrimary
            }

            Text {
                objectName: "recordCount"
                visible: root.recordCount >= 1
                text: "放入 " + root.recordCount + " 条"
                font: ControlStyle.systemFont(11, "medium")
                color: Theme.textMuted
                maximumLineCount: 1
            }

            Item { Layout.fillWidth: true }

            CapsuleButton {
                id: confirmButton
                objectName: "confirmButton"
                isProminent: true
                enabled: root.canConfirm
                focusPolicy: Qt.NoFocus
                text: root.isNew ? "新建" : "保存"
                symbol: "checkmark"
                onClicked: root.confirm()
            }

            PanelToolbarIconButton {
                objectName: "closeButton"
                systemName: "xmark"
                helpText: "关闭"
                focusPolicy: Qt.NoFocus
                onClicked: root.cancelled()
            }
        }

        FormTextField {
            id: nameField
            objectName: "nameField"
            Layout.fillWidth: true
            placeholder: "收藏夹名称"
            text: root.name
            onEdited: (text) => root.nameEdited(text)
            onSubmitted: root.confirm()
        }

        Row {
            objectName: "swatchRow"
            spacing: Units.spacingM

            Repeater {
                model: HistoryCardStyle.folderSwatches()

                T.AbstractButton {
                    id: swatch
                    required property var modelData
                    required property int index
                    readonly property bool isSelected: index === root.selectedSlot
                    objectName: "swatch" + index
                    width: 24
                    height: 24
                    hoverEnabled: true
                    focusPolicy: Qt.NoFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.name + "色"
                    Accessible.selectable: true
                    Accessible.selected: isSelected
                    AppToolTip.text: modelData.name + "色"
                    AppToolTip.visible: hovered
                    AppToolTip.delay: 600
                    onClicked: root.colorIndexEdited(index)

                    Rectangle {
                        objectName: "swatchFace"
                        anchors.centerIn: parent
                        width: 18
                        height: 18
                        radius: 9
                        color: swatch.modelData.color
                    }

                    Rectangle {
                        objectName: "swatchRing"
                        anchors.fill: parent
                        radius: 12
                        color: "transparent"
                        border.width: 2
                        border.color: Theme.textPrimary
                        opacity: swatch.isSelected ? 0.9 : 0
                    }
                }
            }
        }

        FormCheckBox {
            objectName: "collectCheckBox"
            checked: root.collects
            text: "收集之后复制的内容"
            AppToolTip.text: "打开后，接下来复制的内容会自动加入这个收藏夹，直到停止收集或退出 Tavrilune"
            AppToolTip.visible: hovered
            AppToolTip.delay: 600
            onToggled: root.collectsEdited(checked)
        }
    }
}
