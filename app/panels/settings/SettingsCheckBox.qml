import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Templates as T
import Tavrilune.Design

// A checkbox whose title is not drawn: the row around it says what it means. The
// title is its tooltip and accessible name.
T.CheckBox {
    id: control

    hoverEnabled: true
    padding: 0
    implicitWidth: 16
    implicitHeight: 16
    opacity: enabled ? 1 : 0.42

    Accessible.name: text
    Controls.ToolTip.text: text
    Controls.ToolTip.visible: hovered && text !== ""
    Controls.ToolTip.delay: 600

    contentItem: Item {}

    indicator: Item {
        width: control.width
        height: control.height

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
