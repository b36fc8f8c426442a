import QtQuick
import Tavrilune.Design
import QtQuick.Templates as T

// A text action button, plain or prominent. It is a control-role piece: rounded
// themes give it the control corner, not a stadium.
T.Button {
    id: control

    property bool isProminent: false
    // A symbol before the title, in the title's colour; none by default.
    property string symbol
    // The title's colour; unset: the style's own.
    property var foreground: undefined

    readonly property string chrome: Theme.buttonChrome
    readonly property bool pixelChrome: chrome === "pixel"
    // Pixel chrome presses the button down onto its hard shadow instead of shrinking it.
    readonly property bool sunk: down && pixelChrome

    font: Theme.labelFont
    // A click leaves the keyboard where it was; Tab still reaches the button.
    focusPolicy: Qt.TabFocus
    leftPadding: 12
    rightPadding: 12
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(32, implicitContentHeight + topPadding + bottomPadding)

    opacity: !enabled ? 0.42 : (pixelChrome || !down ? 1 : 0.82)
    scale: down && !pixelChrome ? 0.975 : 1
    transform: Translate {
        y: control.sunk ? 2 : 0
        Behavior on y {
            enabled: !Theme.reduceMotion
            NumberAnimation { duration: Theme.pressDuration; easing.type: Theme.pressEasing }
        }
    }
    Behavior on scale {
        enabled: !Theme.reduceMotion
        NumberAnimation { duration: Theme.pressDuration; easing.type: Theme.pressEasing }
    }

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight

        SymbolLabel {
            id: label
            objectName: "capsuleLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, parent.width)
            x: (parent.width - width) / 2
            text: control.text
            symbol: control.symbol
            font: control.font
            color: control.foreground !== undefined ? control.foreground
                                                    : control.isProminent ? Theme.accentForeground : Theme.textPrimary
        }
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
            color: control.isProminent ? Theme.accent : Theme.bgHighlight
        }

        ChromeShape {
            anchors.fill: parent
            role: "control"
            visible: control.isProminent && (control.chrome === "technical" || control.pixelChrome)
            accentGradient: control.chrome === "technical" ? "technical" : "pixel"
        }

        ChromeBorder {
            anchors.fill: parent
            anchors.margins: -bleed
            role: "control"
            lineWidth: 1
            color: control.chrome === "brutal" ? Theme.textPrimary
                                               : control.isProminent ? Theme.opacity(Theme.accent, 0.72) : Theme.border
            calibrationColor: control.isProminent ? Theme.accentForeground : Theme.accent
        }
    }
}
