import QtQuick
import QtQuick.Templates as T
import Tavrilune.Design

// A checkbox with its title beside the box, both answering clicks.
T.CheckBox {
    id: control

    hoverEnabled: true
    padding: 0
    spacing: Units.spacingS
    implicitWidth: text !== "" ? label.implicitWidth : 16
    implicitHeight: Math.max(16, label.implicitHeight)
    opacity: enabled ? 1 : 0.42

    Accessible.name: text

    contentItem: Text {
        id: label
        objectName: "checkBoxTitle"
        leftPadding: 16 + control.spacing
        verticalAlignment: Text.AlignVCenter
        text: control.text
        font: ControlStyle.kitCalloutFont
        color: Theme.textPrimary
    }

    indicator: Item {
        y: (control.height - height) / 2
        width: 16
        height: 16

        ChromeShape {
            anchors.fill: parent
            role: "control"
            corner: 4
            fillColor: control.checked ? Theme.accent : Theme.bgHighlight
        }

        SymbolImage {
            anchors.centerIn: parent
            width: 12
            height: 12
            visible: control.checked
            name: "checkmark"
            pointSize: 12
            color: Theme.accentForeground
        }

        ChromeBorder {
            anchors.fill: parent
            anchors.margins: -bleed
            role: "control"
            corner: 4
            lineWidth: 1
            color: control.checked ? Theme.opacity(Theme.accent, 0.72)
                                   : control.hovered ? Theme.opacity(Theme.accent, 0.48) : Theme.border
            calibrationColor: Theme.accentSecondary
        }
    }
}
