import QtQuick
import Tavrilune.Design

// The surface of a card in its normal, selected and attention states.
Item {
    id: root

    property bool isSelected: false
    property bool isAttention: false
    default property alias content: contentArea.data

    readonly property string chrome: Theme.buttonChrome
    readonly property bool heavyBorder: chrome === "pixel" || chrome === "brutal"

    ChromeShadow {
        anchors.fill: parent
        anchors.margins: -extent
        role: "card"
        // A card casts a shadow as strong as its fill is opaque.
        color: root.chrome === "pixel"
               ? Theme.border
               : Theme.opacity("black", (root.isSelected ? Theme.cardShadowSelectedOpacity
                                                         : Theme.cardShadowNormalOpacity) * fill.color.a)
        radius: root.chrome === "pixel" ? 0 : (root.isSelected ? 9 : 5)
        offsetX: root.chrome === "pixel" ? 3 : 0
        offsetY: 3
    }

    SurfaceFill {
        id: fill
        anchors.fill: parent
        role: "card"
        glassLayer: "content"
        color: !root.isSelected ? Theme.bgElevated
                                : root.chrome === "pixel" ? Theme.bgHighlight : Theme.opacity(Theme.accent, 0.14)

        Behavior on color {
            enabled: !Theme.reduceMotion
            ColorAnimation {
                duration: Theme.selectionDuration
                easing.type: Theme.selectionEasing
                easing.overshoot: Theme.selectionOvershoot
            }
        }
    }

    Item {
        id: contentArea
        anchors.fill: parent
    }

    ChromeBorder {
        anchors.fill: parent
        anchors.margins: -bleed
        role: "card"
        color: root.isAttention ? Theme.opacity(Theme.danger, 0.75)
                                : root.isSelected ? Theme.accent : Theme.border
        calibrationColor: root.isSelected ? Theme.accentSecondary
                                          : root.isAttention ? Theme.opacity(Theme.danger, 0.75) : Theme.border
        lineWidth: root.isAttention || root.isSelected ? (root.heavyBorder ? 2 : 1.5) : 1
    }
}
