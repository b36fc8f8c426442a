import QtQuick
import QtQuick.Layouts
import Tavrilune.Design

// The todo editor: title, detail, category path, link, priority and due date. It
// never writes and never closes itself; `saved` hands its fields over as typed.
Item {
    id: root

    // The todo being edited (the panel's editingTodo), or null for a new one.
    property var todo: null
    readonly property bool isEditing: todo !== null && todo !== undefined
    readonly property bool canSave: titleField.text.trim() !== ""
    readonly property alias dueDateLogic: due.logic
    property int priority: 1

    // Every field starts from the todo's own values (a new todo's defaults without
    // one), whichever of the form and the todo arrives first; from then on the fields
    // hold the user's edits. It reads `todo` itself: when the todo has just arrived,
    // `isEditing` may not have followed it yet.
    function begin() {
        const editing = todo !== null && todo !== undefined
        titleField.text = editing ? todo.title : ""
        detailEdit.text = editing ? todo.detail : ""
        categoryField.text = editing ? todo.categoryPath : "最近待办"
        linkField.text = editing ? todo.externalLinkString : ""
        priority = editing ? todo.priority : 1
        due.dueDate = editing ? todo.dueDate : null
    }

    onTodoChanged: begin()
    Component.onCompleted: begin()

    // {title, detail, categoryPath, externalLinkString, dueDate, priority}
    signal saved(var draft)
    signal cancelled()

    function save() {
        if (!canSave) return
        saved({title: titleField.text, detail: detailEdit.text, categoryPath: categoryField.text,
               externalLinkString: linkField.text, dueDate: due.dueDate, priority: root.priority})
    }

    // Where typing goes as soon as the form shows.
    function focusTitle() { titleField.input.forceActiveFocus() }

    implicitWidth: 360
    width: 360
    implicitHeight: column.implicitHeight + 32

    ChromeShape {
        anchors.fill: parent
        role: "card"
        fillColor: Theme.bgElevated
    }

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: 328
        spacing: Units.spacingXL

        RowLayout {
            Layout.fillWidth: true

            SymbolLabel {
                objectName: "editorHeading"
                text: root.isEditing ? "编辑待办" : "新建待办"
                symbol: root.isEditing ? "pencil" : "plus"
                pointSize: 13
                font: ControlStyle.systemFont(15, "semibold")
            }
            Item { Layout.fillWidth: true }
            IconButton {
                objectName: "editorClose"
                systemName: "xmark"
                iconPointSize: 13
                focusPolicy: Qt.NoFocus
                Accessible.name: "取消"
                onClicked: root.cancelled()
            }
        }

        TodoTextField {
            id: titleField
            objectName: "titleField"
            Layout.fillWidth: true
            placeholder: "标题"
            onSubmitted: root.save()
        }

        Column {
            Layout.fillWidth: true
            spacing: Units.spacingXS

            Text {
                text: "详情"
                font: ControlStyle.systemFont(11, "semibold")
                color: Theme.textMuted
            }

            Item {
                objectName: "detailBox"
                width: parent.width
                height: 80

                ChromeShape {
                    anchors.fill: parent
                    role: "card"
                    fillColor: Theme.bgHighlight
                }
                Flickable {
                    id: detailScroller
                    objectName: "detailEditor"
                    x: 6
                    y: 6
                    width: parent.width - 12
                    height: 68
                    clip: true
                    contentHeight: detailEdit.implicitHeight
                    boundsBehavior: Flickable.StopAtBounds

                    TextEdit {
                        id: detailEdit
                        objectName: "detailEdit"
                        width: detailScroller.width
                        wrapMode: TextEdit.Wrap
                        selectByMouse: true
                        font: ControlStyle.systemFont(12)
                        color: Theme.textPrimary
                        selectionColor: Theme.opacity(Theme.accent, 0.35)
                        onCursorRectangleChanged: {
                            if (cursorRectangle.y < detailScroller.contentY)
                                detailScroller.contentY = cursorRectangle.y
                            else if (cursorRectangle.y + cursorRectangle.height > detailScroller.contentY + detailScroller.height)
                                detailScroller.contentY = cursorRectangle.y + cursorRectangle.height - detailScroller.height
                        }
                    }
                }
                ChromeBorder {
                    anchors.fill: parent
                    anchors.margins: -bleed
                    role: "card"
                    lineWidth: 1
                    color: Theme.border
                    calibrationColor: Theme.accent
                }
            }
        }

        TodoTextField {
            id: categoryField
            objectName: "categoryField"
            Layout.fillWidth: true
            placeholder: "分类路径"
        }

        TodoTextField {
            id: linkField
            objectName: "linkField"
            Layout.fillWidth: true
            placeholder: "外部链接（可选）"
        }

        RowLayout {
            spacing: Units.spacingM

            Text {
                text: "优先级"
                font: ControlStyle.systemFont(12)
                color: Theme.textPrimary
            }

            PriorityPicker {
                objectName: "priorityPicker"
                priority: root.priority
                onChosen: (priority) => root.priority = priority
            }
        }

        OptionalDueDateControl {
            id: due
            objectName: "dueDateControl"
        }

        RowLayout {
            Layout.fillWidth: true

            Item { Layout.fillWidth: true }
            CapsuleButton {
                objectName: "editorCancel"
                text: "取消"
                focusPolicy: Qt.NoFocus
                onClicked: root.cancelled()
            }
            CapsuleButton {
                id: saveButton
                objectName: "editorSave"
                isProminent: true
                enabled: root.canSave
                focusPolicy: Qt.NoFocus
                text: root.isEditing ? "保存" : "创建"
                onClicked: root.save()
                contentItem: Item {
                    implicitWidth: saveLabel.implicitWidth
                    implicitHeight: saveLabel.implicitHeight
                    SymbolLabel {
                        id: saveLabel
                        anchors.centerIn: parent
                        text: saveButton.text
                        symbol: "checkmark"
                        pointSize: 13
                        color: Theme.accentForeground
                        font: saveButton.font
                    }
                }
            }
        }
    }

    ChromeBorder {
        anchors.fill: parent
        anchors.margins: -bleed
        role: "card"
        lineWidth: 1
        color: Theme.border
        calibrationColor: Theme.accent
    }
}
