import QtQuick
import Tavrilune.Design

// A budget number as the owner's text. The text is checked, not clamped: while it is
// not a number in the range the frame turns to the danger colour and a hint shows the
// range. Return and leaving the field turn valid text into plain digits. The owner
// binds `text` and stores it on `textEdited`.
Column {
    id: root

    property alias text: logic.text
    property alias from: logic.lowerBound
    property alias to: logic.upperBound
    property string unit
    readonly property alias logic: logic

    signal textEdited()

    spacing: 3

    BudgetFieldLogic {
        id: logic
        focused: input.activeFocus
        onTextWritten: root.textEdited()
    }

    Component.onCompleted: logic.appear()

    SettingsFieldChrome {
        id: chrome
        anchors.right: parent.right
        isFocused: input.activeFocus
        isInvalid: logic.invalid
        spacing: 7

        TextInput {
            id: input
            objectName: "budgetInput"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(82, Math.max(48, contentWidth + 2))
            clip: true
            text: logic.text
            horizontalAlignment: TextInput.AlignRight
            font: ControlStyle.systemFont(13, "semibold")
            color: Theme.textPrimary
            selectionColor: Theme.opacity(Theme.accent, 0.4)
            selectedTextColor: Theme.textPrimary
            onTextEdited: logic.edit(text)
            onAccepted: logic.submit()
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.unit
            font: ControlStyle.kitFootnoteFont
            color: Theme.textMuted
        }

        SettingsStepperButtons {
            anchors.verticalCenter: parent.verticalCenter
            canDecrement: logic.canDecrement
            canIncrement: logic.canIncrement
            onDecrement: logic.decrement()
            onIncrement: logic.increment()
        }
    }

    Text {
        objectName: "budgetHint"
        anchors.right: parent.right
        visible: logic.invalid
        text: logic.hint
        font: ControlStyle.systemFont(10, "medium")
        color: Theme.danger
    }
}
