pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Tavrilune.Design
import Tavrilune.History

// The convert area of a history panel: a switch between the to-todo and the to-QR form,
// the form's fields, and the create and close buttons. Every value and action is the
// panel model's. It handles no keys of its own.
Item {
    id: root

    required property HistoryPanelViewModel model

    HistoryFormsBinding {
        id: inspector
        model: root.model
    }

    DueDateLogic {
        id: dueLogic
        dueDate: inspector.dueDate
        onDueDateEdited: inspector.dueDate = dueDate
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.bgElevated
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: column.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column
            x: 12
            y: 12
            width: scroller.width - 24
            spacing: Units.spacingM

            RowLayout {
                Layout.fillWidth: true
                spacing: Units.spacingM

                Row {
                    objectName: "modeSwitch"
                    Layout.preferredWidth: 120
                    Accessible.role: Accessible.PageTabList
                    Accessible.name: "转换类型"

                    Repeater {
                        model: [{mode: "todo", title: "待办", symbol: "checklist"},
                                {mode: "qrCode", title: "二维码", symbol: "qrcode"}]

                        T.AbstractButton {
                            id: segment
                            required property var modelData
                            objectName: "mode-" + modelData.mode
                            width: 60
                            height: 22
                            checkable: true
                            checked: inspector.switchMode === modelData.mode
                            hoverEnabled: true
                            focusPolicy: Qt.NoFocus
                            Accessible.role: Accessible.PageTab
                            Accessible.name: modelData.title
                            onClicked: inspector.chooseMode(modelData.mode)

                            background: Item {
                                ChromeShape {
                                    anchors.fill: parent
                                    role: "control"
                                    fillColor: segment.checked ? Theme.opacity(Theme.accent, 0.18)
                                                               : segment.hovered ? Theme.bgHover : Theme.bgHighlight
                                }
                                ChromeBorder {
                                    anchors.fill: parent
                                    anchors.margins: -bleed
                                    role: "control"
                                    lineWidth: 1
                                    color: segment.checked ? Theme.opacity(Theme.accent, 0.6) : Theme.border
                                    calibrationColor: Theme.accentSecondary
                                }
                            }

                            contentItem: Item {
                                SymbolLabel {
                                    anchors.centerIn: parent
                                    text: segment.modelData.title
                                    symbol: segment.modelData.symbol
                                    pointSize: 13
                                    spacing: Units.spacingXS
                                    font: ControlStyle.systemFont(11, "medium")
                                    color: segment.checked ? Theme.accent : Theme.textPrimary
                                }
                            }
                        }
                    }
                }

                Text {
                    objectName: "priorityCaption"
                    visible: inspector.isTodoMode
                    text: "优先级"
                    font: ControlStyle.systemFont(11, "semibold")
                    color: Theme.textMuted
                }

                PriorityPicker {
                    objectName: "priorityMenu"
                    visible: inspector.isTodoMode
                    Layout.preferredWidth: 76
                    Layout.preferredHeight: 22
                    pointSize: 11
                    priority: inspector.priority
                    onChosen: (priority) => inspector.priority = priority
                }

                Item { Layout.fillWidth: true }

                CapsuleButton {
                    id: createButton
                    objectName: "createButton"
                    isProminent: true
                    focusPolicy: Qt.NoFocus
                    text: inspector.isTodoMode ? "创建待办" : "生成二维码"
                    enabled: inspector.isTodoMode ? inspector.canCreateTodo : inspector.canGenerateQRCode
                    symbol: inspector.isTodoMode ? "checkmark" : "qrcode"
                    onClicked: inspector.isTodoMode ? inspector.createTodo() : inspector.generateQRCode()
                }

                PanelToolbarIconButton {
                    objectName: "closeButton"
                    systemName: "xmark"
                    helpText: "关闭转换区域"
                    focusPolicy: Qt.NoFocus
                    onClicked: inspector.close()
                }
            }

            CardSurface {
                objectName: "todoForm"
                visible: inspector.isTodoMode
                Layout.fillWidth: true
                implicitHeight: todoRow.implicitHeight + 20

                RowLayout {
                    id: todoRow
                    x: 10
                    y: 10
                    width: parent.width - 20
                    spacing: Units.spacingXL

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        spacing: Units.spacingXS

                        Text {
                            text: "标题"
                            font: ControlStyle.systemFont(11, "semibold")
                            color: Theme.textMuted
                        }

                        Item {
                            objectName: "titleBox"
                            Layout.fillWidth: true
                            implicitHeight: 60

                            ChromeShape {
                                anchors.fill: parent
                                role: "card"
                                fillColor: Theme.bgHighlight
                            }

                            Controls.TextArea {
                                id: titleEditor
                                objectName: "titleEditor"
                                x: 5
                                y: 5
                                width: parent.width - 10
                                height: 50
                                padding: 0
                                background: null
                                wrapMode: TextEdit.Wrap
                                selectByMouse: true
                                text: inspector.todoTitle
                                font: ControlStyle.systemFont(12)
                                color: Theme.textPrimary
                                selectionColor: Theme.opacity(Theme.accent, 0.35)
                                Accessible.name: "标题"
                                onTextChanged: if (text !== inspector.todoTitle) inspector.todoTitle = text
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

                    Column {
                        Layout.preferredWidth: 184
                        Layout.alignment: Qt.AlignTop
                        spacing: Units.spacingM

                        Column {
                            width: parent.width
                            spacing: Units.spacingXS

                            Text {
                                text: "分类"
                                font: ControlStyle.systemFont(11, "semibold")
                                color: Theme.textMuted
                            }

                            FormTextField {
                                objectName: "categoryField"
                                width: parent.width
                                height: 22
                                fontSize: 11
                                placeholder: "分类路径"
                                text: inspector.categoryPath
                                onEdited: (text) => inspector.categoryPath = text
                            }
                        }

                        Row {
                            spacing: Units.spacingXS
                            height: 22

                            FormCheckBox {
                                objectName: "dueDateCheckBox"
                                anchors.verticalCenter: parent.verticalCenter
                                small: true
                                text: "截止日期"
                                checked: inspector.hasDueDate
                                onToggled: inspector.hasDueDate = checked
                            }

                            T.AbstractButton {
                                id: dayButton
                                objectName: "dueDateButton"
                                visible: inspector.hasDueDate
                                anchors.verticalCenter: parent.verticalCenter
                                hoverEnabled: true
                                focusPolicy: Qt.NoFocus
                                leftPadding: 8
                                rightPadding: 8
                                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                                implicitHeight: 22
                                Accessible.name: "截止日期 " + dueLogic.dayText
                                onClicked: calendarWindow.visible ? calendarWindow.close() : calendarWindow.openBelow(dayButton)

                                contentItem: Text {
                                    text: dueLogic.dayText
                                    font: ControlStyle.systemFont(11)
                                    color: Theme.textPrimary
                                    verticalAlignment: Text.AlignVCenter
                                }

                                background: Item {
                                    ChromeShape {
                                        anchors.fill: parent
                                        role: "control"
                                        fillColor: dayButton.hovered ? Theme.bgHover : Theme.bgHighlight
                                    }
                                    ChromeBorder {
                                        anchors.fill: parent
                                        anchors.margins: -bleed
                                        role: "control"
                                        lineWidth: 1
                                        color: calendarWindow.visible ? Theme.opacity(Theme.accent, 0.6) : Theme.border
                                        calibrationColor: Theme.accentSecondary
                                    }
                                }
                            }
                        }
                    }
                }
            }

            CardSurface {
                objectName: "qrForm"
                visible: !inspector.isTodoMode
                Layout.fillWidth: true
                implicitHeight: qrColumn.implicitHeight + 20

                Column {
                    id: qrColumn
                    x: 10
                    y: 10
                    width: parent.width - 20
                    spacing: Units.spacingXS

                    Text {
                        text: "二维码内容"
                        font: ControlStyle.systemFont(11, "semibold")
                        color: Theme.textMuted
                    }

                    FormTextField {
                        objectName: "qrField"
                        width: parent.width
                        height: 30
                        fontSize: 12
                        enabled: inspector.qrSupported
                        placeholder: inspector.qrSupported ? "二维码内容" : "当前记录不支持二维码"
                        text: inspector.qrContent
                        onEdited: (text) => inspector.qrContent = text
                    }

                    SymbolLabel {
                        objectName: "qrError"
                        visible: inspector.qrErrorMessage !== ""
                        width: Math.min(implicitWidth, parent.width)
                        text: inspector.qrErrorMessage
                        symbol: "exclamationmark.triangle.fill"
                        pointSize: 13
                        spacing: Units.spacingXS
                        font: ControlStyle.systemFont(11, "medium")
                        color: Theme.danger
                    }
                }
            }
        }
    }

    // The month page lives in a window of its own: the drawer's content row is too low
    // to hold it, and a scene's popup would be cut at the drawer's edge.
    Window {
        id: calendarWindow
        objectName: "dueDateCalendarWindow"
        flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
        transientParent: root.Window.window
        color: Theme.bgElevated
        width: calendar.implicitWidth
        height: calendar.implicitHeight

        // Below the button, or above it where the screen ends first; moved left as far
        // as the screen's right edge asks.
        function openBelow(button) {
            const below = button.mapToGlobal(0, button.height + 4)
            const above = button.mapToGlobal(0, -4 - height)
            const screenBottom = Screen.virtualY + Screen.desktopAvailableHeight
            const screenRight = Screen.virtualX + Screen.width
            x = Math.max(Screen.virtualX, Math.min(below.x, screenRight - width))
            y = below.y + height <= screenBottom ? below.y : above.y
            show()
            requestActivate()
            calendar.open()
        }

        onActiveChanged: if (!active && visible) close()
        onVisibleChanged: if (!visible) calendar.close()

        DueDateCalendar {
            id: calendar
            objectName: "dueDateCalendar"
            logic: dueLogic
            onClosed: calendarWindow.close()
        }
    }
}
