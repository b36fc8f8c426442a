import QtQuick
import Tavrilune.Design

// A one-line text field of the history forms: a rounded frame, the placeholder while it
// is empty, the accent on its border while it has the focus. `edited` reports typing;
// the owner binds `text` to its value.
Item {
    id: root

    property string text
    property string placeholder
    property real fontSize: 13
    readonly property alias input: input

    signal edited(string text)
    signal submitted()

    implicitWidth: 200
    implicitHeight: Units.fieldHeight
    opacity: enabled ? 1 : 0.55

    ChromeShape {
        anchors.fill: parent
        role: "control"
        fillColor: Theme.bgHighlight
    }

    TextInput {
        id: input
        objectName: root.objectName + "Input"
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        verticalAlignment: TextInput.AlignVCenter
        clip: true
        selectByMouse: true
        enabled: root.enabled
        text: root.text
        font: ControlStyle.systemFont(root.fontSize)
        color: Theme.textPrimary
        selectionColor: Theme.opacity(Theme.accent, 0.35)
        selectedTextColor: Theme.textPrimary
        Accessible.role: Accessible.EditableText
        Accessible.name: root.placeholder
        onTextEdited: root.edited(text)
        onAccepted: root.submitted()
    }

    Text {
        objectName: root.objectName + "Placeholder"
        anchors.fill: input
        verticalAlignment: Text.AlignVCenter
        visible: input.text === "" && !input.preeditText
        text: root.placeholder
        font: input.font
        color: Theme.textDim
        elide: Text.ElideRight
    }

    ChromeBorder {
        anchors.fill: parent
        anchors.margins: -bleed
        role: "control"
        lineWidth: 1
        color: input.activeFocus ? Theme.opacity(Theme.accent, 0.6) : Theme.border
        calibrationColor: Theme.accentSecondary
    }
}
