import QtQuick
import Tavrilune.Design

// An integer in a closed range with a fixed step. Typing edits a draft; Return or
// leaving the field commits it (cleaned, read and clamped), and the stepper buttons
// and accessibility adjustments move the value by the step. The owner binds `value`
// and stores it on `valueModified`; a value changed from outside while the field has
// focus leaves the typed draft alone.
Item {
    id: root

    property alias value: logic.value
    property alias from: logic.lowerBound
    property alias to: logic.upperBound
    property alias step: logic.step
    property alias unit: logic.unit
    readonly property alias logic: logic

    signal valueModified()

    implicitWidth: chrome.implicitWidth
    implicitHeight: chrome.implicitHeight

    Accessible.role: Accessible.SpinBox
    Accessible.name: logic.accessibleLabel
    Accessible.onIncreaseAction: logic.accessibilityIncrement()
    Accessible.onDecreaseAction: logic.accessibilityDecrement()

    NumericFieldLogic {
        id: logic
        focused: input.activeFocus
        onValueWritten: root.valueModified()
    }

    Component.onCompleted: logic.appear()

    SettingsFieldChrome {
        id: chrome
        isFocused: input.activeFocus
        isInvalid: false
        spacing: Units.spacingM

        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: Units.spacingXS

            TextInput {
                id: input
                objectName: "numericInput"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(56, Math.max(36, contentWidth + 2))
                clip: true
                text: logic.draft
                horizontalAlignment: TextInput.AlignRight
                font: ControlStyle.systemFont(13, "semibold")
                color: Theme.textPrimary
                selectionColor: Theme.opacity(Theme.accent, 0.4)
                selectedTextColor: Theme.textPrimary
                onTextEdited: logic.draft = text
                onAccepted: logic.commitDraft()
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.unit
                font: ControlStyle.kitFootnoteFont
                color: Theme.textMuted
            }
        }

        SettingsStepperButtons {
            anchors.verticalCenter: parent.verticalCenter
            canDecrement: logic.canDecrement
            canIncrement: logic.canIncrement
            onDecrement: logic.decrement()
            onIncrement: logic.increment()
        }
    }
}
