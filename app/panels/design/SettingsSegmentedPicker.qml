pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Tavrilune.Design

// A segmented choice among a few values. `options` is a list of {value, title,
// systemImage}, titles unique. The owner binds `selection` and stores the value that
// `activated` reports. The chosen segment sits on a raised highlight that glides to a
// newly chosen one; a selection that matches no option shows no highlight.
Item {
    id: root

    property var selection
    property var options: []
    signal activated(var value)

    readonly property int selectedIndex: ControlStyle.selectedIndex(options.map(option => option.value), selection)
    readonly property real innerCorner: ControlStyle.segmentCorner
    readonly property bool pixelChrome: Theme.buttonChrome === "pixel"

    implicitWidth: segments.implicitWidth + 4
    implicitHeight: segments.implicitHeight + 4
    opacity: enabled ? 1 : 0.42

    Accessible.role: Accessible.PageTabList

    ChromeShape {
        anchors.fill: parent
        role: "control"
        fillColor: Theme.bgHighlight
    }

    Item {
        id: highlight
        objectName: "segmentHighlight"

        readonly property Item target: root.selectedIndex >= 0 && root.selectedIndex < repeater.count
                                       ? repeater.itemAt(root.selectedIndex) : null
        // Glides only between segments; appearing or theming it jumps.
        property bool glide: false

        visible: target !== null
        x: target ? segments.x + target.x : 0
        y: segments.y
        width: target ? target.width : 0
        height: segments.height

        Behavior on x {
            enabled: highlight.glide && !Theme.reduceMotion
            NumberAnimation {
                duration: Theme.selectionDuration
                easing.type: Theme.selectionEasing
                easing.overshoot: Theme.selectionOvershoot
            }
        }
        Behavior on width {
            enabled: highlight.glide && !Theme.reduceMotion
            NumberAnimation {
                duration: Theme.selectionDuration
                easing.type: Theme.selectionEasing
                easing.overshoot: Theme.selectionOvershoot
            }
        }

        ChromeShadow {
            anchors.fill: parent
            anchors.margins: -extent
            role: "control"
            corner: root.innerCorner
            color: root.pixelChrome ? Theme.border
                                    : Theme.opacity("black", Theme.cardShadowNormalOpacity * Theme.bgElevated.a)
            radius: root.pixelChrome ? 0 : 2
            offsetX: 0
            offsetY: root.pixelChrome ? 2 : 1
        }

        ChromeShape {
            anchors.fill: parent
            role: "control"
            corner: root.innerCorner
            fillColor: Theme.bgElevated
        }

        ChromeBorder {
            anchors.fill: parent
            anchors.margins: -bleed
            role: "control"
            corner: root.innerCorner
            lineWidth: 1
            color: Theme.opacity(Theme.accent, 0.38)
            calibrationColor: Theme.accentSecondary
        }
    }

    Row {
        id: segments
        x: 2
        y: 2
        spacing: Units.spacingXXS

        Repeater {
            id: repeater
            model: root.options

            T.AbstractButton {
                id: segment

                required property var modelData
                required property int index
                readonly property bool selected: index === root.selectedIndex

                objectName: "segment-" + modelData.title
                focusPolicy: Qt.NoFocus
                leftPadding: 11
                rightPadding: 11
                implicitWidth: Math.max(56, implicitContentWidth + leftPadding + rightPadding)
                implicitHeight: Math.max(24, implicitContentHeight)

                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.title
                Accessible.selected: selected

                onClicked: {
                    highlight.glide = true
                    root.activated(modelData.value)
                }

                contentItem: Item {
                    implicitWidth: label.implicitWidth
                    implicitHeight: label.implicitHeight

                    Row {
                        id: label
                        anchors.centerIn: parent
                        spacing: 5

                        SymbolImage {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: (segment.modelData.systemImage || "") !== ""
                            width: 10
                            height: 10
                            name: segment.modelData.systemImage || ""
                            pointSize: 10
                            color: title.color
                        }

                        Text {
                            id: title
                            objectName: "segmentTitle"
                            anchors.verticalCenter: parent.verticalCenter
                            text: segment.modelData.title
                            font: ControlStyle.kitFootnoteSemiboldFont
                            color: segment.selected ? Theme.textPrimary : Theme.textMuted
                            maximumLineCount: 1
                        }
                    }
                }
            }
        }
    }

    ChromeBorder {
        anchors.fill: parent
        anchors.margins: -bleed
        role: "control"
        lineWidth: 1
        color: Theme.borderSubtle
        calibrationColor: Theme.accentSecondary
    }
}
