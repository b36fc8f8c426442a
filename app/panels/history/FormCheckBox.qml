import QtQuick
import QtQuick.Templates as T
import Tavrilune.Design

// A checkbox with its title after the box, as the history forms show them: 12 points, or
// 11 when small. It never takes the keyboard: the panels' keys stay with their key maps.
T.CheckBox {
    id: control

    property bool small: false

    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    spacing: Units.spacingS
    padding: 0
    leftPadding: implicitIndicatorWidth + spacing
    implicitWidth: leftPadding + implicitContentWidth
    implicitHeight: Math.max(implicitIndicatorHeight, implicitContentHeight)
    opacity: enabled ? 1 : 0.42

    Accessible.role: Accessible.CheckBox
    Accessible.name: text
    Accessible.checked: checked

    indicator: Item {
        implicitWidth: 14
        implicitHeight: 14
        y: (control.height - height) / 2

        ChromeShape {
            anchors.fill: parent
            role: "control"
            corner: 3
            fillColor: control.checked ? Theme.accent : Theme.bgHighlight
        }
        SymbolImage {
            anchors.centerIn: parent
            visible: control.checked
            name: "checkmark"
            pointSize: 9
            color: Theme.accentForeground
        }
        ChromeBorder {
            anchors.fill: parent
            anchors.margins: -bleed
            role: "control"
            corner: 3
            lineWidth: 1
            color: control.checked ? Theme.opacity(Theme.accent, 0.72)
                                   : control.hovered ? Theme.opacity(Theme.accent, 0.48) : Theme.border
            calibrationColor: Theme.accentSecondary
        }
    }

    contentItem: Text {
        text: control.text
        font: ControlStyle.systemFont(control.small ? 11 : 12)
        color: Theme.textPrimary
        verticalAlignment: Text.AlignVCenter
    }
}
