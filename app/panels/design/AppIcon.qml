import QtQuick
import Tavrilune.Design

// A symbol in a square container of a standard ("xs" … "xl") or custom size
// ({pointSize, containerSize, corner}), drawn in one of four styles:
//   "plain"            no container, glyph in textMuted
//   "badge"            container and glyph in `badgeColor` (fill at 14 %, border at 28 %)
//   "solid"            container in `solidFill`, glyph in `solidForeground`
//   "subtleContainer"  container in bgHighlight with a borderSubtle border, glyph in textPrimary
// `foregroundColor`, when set, colours the glyph only. The whole container square takes
// clicks, even when nothing is drawn around the glyph.
Item {
    id: root

    property string systemName
    property var size: "md"
    property string style: "plain"
    property color badgeColor: Theme.accent
    property color solidFill: Theme.accent
    property color solidForeground: Theme.accentForeground
    property var foregroundColor: undefined
    property real opticalYOffset: 0

    readonly property var metrics: Theme.iconMetrics(root.size)

    implicitWidth: metrics.containerSize
    implicitHeight: metrics.containerSize
    width: implicitWidth
    height: implicitHeight
    containmentMask: container

    ChromeShape {
        id: container
        anchors.fill: parent
        role: "control"
        corner: root.metrics.corner
        fillColor: root.style === "badge" ? Theme.opacity(root.badgeColor, 0.14)
                 : root.style === "solid" ? root.solidFill
                 : root.style === "subtleContainer" ? Theme.bgHighlight : "transparent"
        strokeColor: root.style === "badge" ? Theme.opacity(root.badgeColor, 0.28)
                   : root.style === "solid" ? Theme.opacity("white", 0.18)
                   : root.style === "subtleContainer" ? Theme.borderSubtle : "transparent"
        strokeWidth: root.style === "solid" ? 0.5 : root.style === "plain" ? 0 : 0.8
    }

    SymbolImage {
        anchors.fill: parent
        anchors.topMargin: root.opticalYOffset
        anchors.bottomMargin: -root.opticalYOffset
        name: root.systemName
        pointSize: root.metrics.pointSize
        color: root.foregroundColor !== undefined ? root.foregroundColor
             : root.style === "badge" ? root.badgeColor
             : root.style === "solid" ? root.solidForeground
             : root.style === "subtleContainer" ? Theme.textPrimary : Theme.textMuted
    }
}
