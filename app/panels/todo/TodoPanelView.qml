// Components here reach outer ids; binding them to this file (ComponentBehavior: Bound)
// would make Qt 6.4's Loader refuse to build them, so the lint allows the access.
// qmllint disable unqualified
import QtQuick
import Tavrilune.Design
import Tavrilune.Todo

// The todo panel: header, then the category rail beside the status filters and the
// list (or the QR code list), the feedback banner at the bottom and the two editors.
PanelBackground {
    id: root

    required property TodoPanelModel panel
    required property QRCodeListModel qrList

    readonly property real todoAreaWidth: width
    readonly property real railWidth: Math.min(Math.max(todoAreaWidth * 0.35, 150), 196)

    Column {
        anchors.fill: parent

        TodoHeader {
            id: header
            objectName: "todoHeader"
            width: parent.width
            height: 55
            panel: root.panel
        }

        Rectangle {
            width: parent.width
            height: Units.dividerThickness
            color: Theme.border
        }

        Item {
            id: content
            width: parent.width
            height: parent.height - 56

            // Built while its tab shows, and anew for each theme: the list starts
            // without a banner every time.
            Loader {
                id: qrArea
                objectName: "qrCodeArea"
                anchors.fill: parent
                active: root.panel.selectedTab === "qrCodes"
                sourceComponent: qrContent

                readonly property string themeId: Theme.id
                onThemeIdChanged: {
                    sourceComponent = null
                    sourceComponent = qrContent
                }

                Component {
                    id: qrContent
                    QRCodeListContent {
                        objectName: "qrCodeList"
                        list: root.qrList
                    }
                }
            }

            Row {
                objectName: "todoArea"
                anchors.fill: parent
                visible: root.panel.selectedTab === "todos"

                TodoCategoryRail {
                    objectName: "categoryRail"
                    width: root.railWidth
                    height: parent.height
                    panel: root.panel
                }

                Rectangle {
                    width: 1
                    height: parent.height
                    color: Theme.border
                }

                Column {
                    objectName: "listColumn"
                    width: parent.width - root.railWidth - 1
                    height: parent.height

                    TodoStatusFilterBar {
                        objectName: "statusFilterBar"
                        width: parent.width
                        height: 42
                        panel: root.panel
                    }

                    Rectangle {
                        width: parent.width
                        height: Units.dividerThickness
                        color: Theme.border
                    }

                    TodoList {
                        objectName: "todoList"
                        width: parent.width
                        height: parent.height - 43
                        panel: root.panel
                    }
                }
            }
        }
    }

    FeedbackBannerOverlay {
        objectName: "feedbackBanner"
        bannerState: root.panel.banner
        onActionTriggered: root.panel.undoDeletion()
        onDismissed: root.panel.dismissFeedback()
    }

    TodoEditorPopover {
        id: creating
        objectName: "newTodoPopover"
        panel: root.panel
        visible: root.panel.isCreatingTodo
        // Under the plus button, kept inside the window.
        onAboutToShow: {
            const button = header.newTodoButton
            const point = button.mapToItem(root, button.width / 2, button.height)
            x = Math.max(8, Math.min(point.x - width / 2, root.width - width - 8))
            y = point.y + 6
        }
        onSaved: (draft) => root.panel.create(draft.title, draft.detail, draft.categoryPath,
                                              draft.externalLinkString, draft.dueDate, draft.priority)
        onCancelled: root.panel.cancelCreating()
    }

    TodoEditorPopover {
        id: editing
        objectName: "editTodoPopover"
        panel: root.panel
        visible: root.panel.isEditingTodo
        todo: root.panel.isEditingTodo ? root.panel.editingTodo : null
        x: (root.width - width) / 2
        y: Math.max(8, (root.height - height) / 2)
        onSaved: (draft) => root.panel.saveEdit(draft.title, draft.detail, draft.categoryPath,
                                                draft.externalLinkString, draft.dueDate, draft.priority)
        onCancelled: root.panel.cancelEditing()
    }
}
