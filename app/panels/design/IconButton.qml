import QtQuick
import Tavrilune.Design
import QtQuick.Templates as T

// A square icon-only button of the theme's toolbar icon size. By default it shows the
// symbol `systemName`; give it another contentItem for any other label.
T.Button {
    id: control

    property string systemName
    property color iconColor: Theme.textMuted
    property real iconPointSize: 14

    readonly property bool pixelChrome: Theme.buttonChrome === "pixel"

    hoverEnabled: true
    // A click leaves the keyboard where it was, normally in the panel's search field;
    // Tab still reaches the button where the window lets it through.
    focusPolicy: Qt.TabFocus
    padding: 0
    implicitWidth: Theme.toolbarIconSize
    implicitHeight: Theme.toolbarIconSize

    opacity: enabled ? 1 : 0.42
    scale: down && !pixelChrome ? 0.92 : 1
    transform: Translate {
        y: control.down && control.pixelChrome ? 2 : 0
        Behavior on y {
            enabled: !Theme.reduceMotion
            NumberAnimation { duration: Theme.pressDuration; easing.type: Theme.pressEasing }
        }
    }
    Behavior on scale {
        enabled: !Theme.reduceMotion
        NumberAnimation { duration: Theme.pressDuration; easing.type: Theme.pressEasing }
    }

    contentItem: SymbolImage {
        name: control.systemName
        pointSize: control.iconPointSize
        color: control.iconColor
    }

    background: Item {
        ChromeShape {
            x: 2
            y: 2
            width: parent.width
            height: parent.height
            role: "control"
            fillColor: Theme.border
            visible: control.pixelChrome && !control.down && control.enabled
        }

        SurfaceFill {
            anchors.fill: parent
            role: "control"
            glassLayer: "control"
            color: control.down ? (control.pixelChrome ? Theme.bgHover : Theme.opacity(Theme.accent, 0.2))
                                : control.hovered ? Theme.bgHover : Theme.bgHighlight

            Behavior on color {
                enabled: !Theme.reduceMotion
                ColorAnimation { duration: Theme.hoverDuration; easing.type: Theme.hoverEasing }
            }
        }

        ChromeBorder {
            anchors.fill: parent
            anchors.margins: -bleed
            role: "control"
            lineWidth: 1
            color: control.hovered ? Theme.opacity(Theme.accent, 0.48) : Theme.border
            calibrationColor: Theme.accentSecondary
        }
    }
}
