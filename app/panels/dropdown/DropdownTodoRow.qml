import QtQuick
import Tavrilune.Design

// One todo of the todo tab: its status symbol, its title (struck through in textDim once
// done) and a red dot while it is open and of high priority. The whole row toggles it.
Item {
    id: root

    property var todo: ({})
    property bool isSelected: false

    readonly property bool completed: todo.isCompleted === true

    implicitWidth: 320
    implicitHeight: Math.max(status.height, title.implicitHeight) + 14
    Accessible.role: Accessible.CheckBox
    Accessible.checked: completed
    Accessible.name: todo.title !== undefined ? todo.title : ""

    Rectangle {
        objectName: "todoSelection"
        anchors.fill: parent
        color: !root.isSelected ? "transparent"
             : Theme.buttonChrome === "pixel" ? Theme.bgHighlight : Theme.opacity(Theme.accent, 0.14)
    }

    CompactHover {
        anchors.fill: parent
        cornerRadius: 7

        SymbolImage {
            id: status
            objectName: "todoStatus"
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            name: root.completed ? "checkmark.circle.fill" : "circle"
            pointSize: 13
            color: root.completed ? Theme.success : Theme.textMuted
        }

        Text {
            id: title
            objectName: "todoTitle"
            anchors.left: status.right
            anchors.leftMargin: 8
            anchors.right: dot.visible ? dot.left : parent.right
            anchors.rightMargin: dot.visible ? 8 : 10
            anchors.verticalCenter: parent.verticalCenter
            text: root.todo.title !== undefined ? root.todo.title : ""
            font.family: Theme.labelFont.family
            font.pixelSize: Theme.labelFont.pixelSize
            font.weight: Theme.labelFont.weight
            font.strikeout: root.completed
            color: root.completed ? Theme.textDim : Theme.textPrimary
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
        }

        Rectangle {
            id: dot
            objectName: "todoPriorityDot"
            visible: root.todo.isHighPriority === true
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 6
            height: 6
            radius: 3
            color: Theme.danger
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: Units.dividerThickness
        color: Theme.opacity(Theme.border, 0.6)
    }
}
