pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Tavrilune.Design

// A theme picker card: a miniature of its own theme (palette, shapes, backdrop and
// title font) whatever theme is in force. Only the selected border's weight and the
// animations follow the theme in force.
T.AbstractButton {
    id: control

    property string themeId
    property bool isSelected: false

    readonly property var preview: ControlStyle.themePreview(themeId)
    readonly property bool pixelCard: preview.buttonChrome === "pixel"
    readonly property bool heavySelection: Theme.buttonChrome === "pixel" || Theme.buttonChrome === "brutal"

    hoverEnabled: true
    padding: 10
    implicitWidth: 145
    implicitHeight: Math.max(78, implicitContentHeight + topPadding + bottomPadding)

    Accessible.role: Accessible.Button
    Accessible.name: isSelected ? preview.name + "，当前主题" : preview.name
    Accessible.selected: isSelected
    AppToolTip.text: isSelected ? "当前主题" : "切换到" + preview.name
    AppToolTip.visible: hovered
    AppToolTip.delay: 600

    // A pixel card lifts; every other card grows a little.
    scale: hovered && !pixelCard ? 1.012 : 1
    transform: Translate {
        y: control.hovered && control.pixelCard ? -2 : 0
        Behavior on y {
            enabled: !Theme.reduceMotion
            NumberAnimation { duration: Theme.hoverDuration; easing.type: Theme.hoverEasing }
        }
    }
    Behavior on scale {
        enabled: !Theme.reduceMotion
        NumberAnimation { duration: Theme.hoverDuration; easing.type: Theme.hoverEasing }
    }

    background: Item {
        ChromeShadow {
            anchors.fill: parent
            anchors.margins: -extent
            themeId: control.themeId
            role: "card"
            color: control.pixelCard ? control.preview.border : Theme.opacity("black", control.hovered ? 0.14 : 0.07)
            radius: control.pixelCard ? 0 : control.hovered ? 8 : 4
            offsetX: control.pixelCard ? 3 : 0
            offsetY: control.pixelCard ? 3 : control.hovered ? 4 : 2
        }

        ChromeBackdrop {
            anchors.fill: parent
            themeId: control.themeId
            level: "base"
            clipRole: "card"
        }

        ChromeBorder {
            objectName: "cardBorder"
            anchors.fill: parent
            anchors.margins: -bleed
            themeId: control.themeId
            role: "card"
            color: control.isSelected ? control.preview.accent : control.preview.border
            calibrationColor: control.preview.accentSecondary
            lineWidth: control.isSelected ? (control.heavySelection ? 2 : 1.5) : 1
        }
    }

    contentItem: Column {
        spacing: 7

        Item {
            width: parent.width
            height: 20

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 5

                Repeater {
                    model: [control.preview.accent, control.preview.accentSecondary, control.preview.bgHighlight]

                    ChromeShape {
                        required property color modelData
                        width: 8
                        height: 8
                        themeId: control.themeId
                        role: "control"
                        corner: 4
                        fillColor: modelData
                    }
                }
            }

            Item {
                objectName: "checkBadge"
                anchors.right: parent.right
                width: 20
                height: 20

                ChromeShape {
                    anchors.fill: parent
                    themeId: control.themeId
                    role: "control"
                    fillColor: control.isSelected ? control.preview.accent : control.preview.bgHighlight
                }

                SymbolImage {
                    anchors.fill: parent
                    name: control.isSelected ? "checkmark" : "circle"
                    pointSize: 9
                    color: control.isSelected ? control.preview.accentForeground : control.preview.textDim
                }

                ChromeBorder {
                    anchors.fill: parent
                    anchors.margins: -bleed
                    themeId: control.themeId
                    role: "control"
                    lineWidth: 1
                    color: control.preview.border
                    calibrationColor: control.preview.accentSecondary
                }
            }
        }

        Text {
            objectName: "cardTitle"
            width: parent.width
            text: control.preview.name
            font: ControlStyle.themeOptionTitleFont(control.themeId)
            color: control.preview.textPrimary
            elide: Text.ElideRight
        }

        Row {
            width: parent.width
            spacing: Units.spacingXS

            ChromeShape {
                width: 24
                height: 4
                themeId: control.themeId
                role: "control"
                corner: 2
                fillColor: control.preview.accent
            }

            ChromeShape {
                width: parent.width - 28
                height: 4
                themeId: control.themeId
                role: "control"
                corner: 2
                fillColor: control.preview.bgHighlight
            }
        }
    }
}
