import QtQuick
import Tavrilune.Design
import Tavrilune.Capture

// The recording length in whole seconds: each whole number typed applies at once, Return
// or leaving the box reads it as a decimal, rounds it and shows the value in force.
Item {
    id: field

    required property RecordSettingsPanelViewModel model
    readonly property alias focused: input.activeFocus
    readonly property alias text: input.text

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 10

    ChromeShape {
        anchors.fill: parent
        role: "control"
        corner: 7
        fillColor: ScreenshotToolbarChrome.buttonFill
    }

    ChromeBorder {
        anchors.fill: parent
        anchors.margins: -bleed
        role: "control"
        corner: 7
        lineWidth: 1
        color: input.activeFocus ? Theme.accent : ScreenshotToolbarChrome.panelStroke
        calibrationColor: Theme.accent
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4

        TextInput {
            id: input
            objectName: "durationInput"
            width: 52
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: TextInput.AlignRight
            font: ScreenshotToolbarChrome.font(13, "semibold", true)
            color: ScreenshotToolbarChrome.label
            selectByMouse: true
            text: field.model.durationLabel(field.model.durationSeconds)

            Text {
                anchors.fill: parent
                horizontalAlignment: Text.AlignRight
                text: "秒"
                font: input.font
                color: ScreenshotToolbarChrome.secondaryLabel
                visible: input.text === "" && !input.activeFocus
            }

            onTextEdited: field.model.applyDurationText(text)
            onAccepted: text = field.model.commitDurationText(text)
            onActiveFocusChanged: if (!activeFocus) text = field.model.commitDurationText(text)

            Connections {
                target: field.model
                function onChanged() {
                    const next = field.model.durationTextAfterChange(input.text, input.activeFocus)
                    if (next !== input.text)
                        input.text = next
                }
            }
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "s"
            font: ScreenshotToolbarChrome.font(12, "semibold", true)
            color: ScreenshotToolbarChrome.secondaryLabel
        }
    }
}
