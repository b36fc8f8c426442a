import QtQuick
import Tavrilune.Design

// A one-line text field of the todo editor: a rounded frame, a placeholder while empty,
// the accent on its border while it has the focus.
Item {
    id: root

    property string placeholder
    property alias text: input.text
    readonly property alias input: input

    signal submitted()

    implicitWidth: 200
    implicitHeight: Units.fieldHeight

    Accessible.role: Accessible.EditableText
    Accessible.name: placeholder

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
        font: ControlStyle.systemFont(13)
        color: Theme.textPrimary
        selectionColor: Theme.opacity(Theme.accent, 0.35)
        selectedTextColor: Theme.textPrimary
        onAccepted: root.submitted()
    }

    Text {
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
