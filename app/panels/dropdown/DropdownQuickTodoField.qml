import QtQuick
import Tavrilune.Design

// The field at the top of the todo tab that makes a todo of what is typed on Return: a
// 32-point capsule, outlined in accent at 0.75 while it has the keyboard.
Item {
    id: root

    property var panel
    readonly property bool focused: input.activeFocus

    function focusField() { input.forceActiveFocus() }

    implicitHeight: 32 + 16

    Item {
        x: 8
        y: 8
        width: parent.width - 16
        height: 32

        ChromeShape {
            anchors.fill: parent
            role: "capsule"
            corner: Theme.controlCorner
            fillColor: Theme.bgHighlight
        }

        ChromeBorder {
            objectName: "quickTodoBorder"
            anchors.fill: parent
            anchors.margins: -bleed
            role: "capsule"
            lineWidth: 1
            color: root.focused ? Theme.opacity(Theme.accent, 0.75) : Theme.border
            calibrationColor: Theme.accentSecondary

            Behavior on color {
                enabled: !Theme.reduceMotion
                ColorAnimation { duration: Theme.hoverDuration; easing.type: Theme.hoverEasing }
            }
        }

        SymbolImage {
            id: plus
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 13
            height: 13
            name: "plus.circle.fill"
            pointSize: 12
            color: root.focused ? Theme.accent : Theme.textMuted

            Behavior on color {
                enabled: !Theme.reduceMotion
                ColorAnimation { duration: Theme.hoverDuration; easing.type: Theme.hoverEasing }
            }
        }

        TextInput {
            id: input
            objectName: "quickTodoInput"
            anchors.left: plus.right
            anchors.leftMargin: 8
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            clip: true
            text: root.panel.quickTodoTitle
            color: Theme.textPrimary
            selectionColor: Theme.opacity(Theme.accent, 0.4)
            selectedTextColor: Theme.textPrimary
            font: ControlStyle.kitBodyRegularFont
            Accessible.role: Accessible.EditableText
            Accessible.name: "快速新建待办"
            onTextEdited: root.panel.quickTodoTitle = text
            onAccepted: root.panel.createQuickTodo()
            onActiveFocusChanged: {
                if (activeFocus) root.panel.focusedField = 2
                else if (root.panel.focusedField === 2) root.panel.focusedField = 0
            }

            Text {
                objectName: "quickTodoPlaceholder"
                anchors.fill: parent
                verticalAlignment: Text.AlignVCenter
                visible: input.text.length === 0 && input.preeditText.length === 0
                text: "新建待办，按回车保存"
                font: input.font
                color: Theme.textDim
                elide: Text.ElideRight
            }
        }
    }
}
