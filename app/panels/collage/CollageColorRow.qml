pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Tavrilune.Design
import Tavrilune.Collage

// A style colour: five swatches, the one the bound colour is ringed, and a well that
// shows the colour and asks for any other. A swatch reports its name through `picked`,
// so that the model stores its exact value; the well asks through `customRequested`.
Item {
    id: root

    property string title
    property color color
    // The name of the swatch the bound colour is exactly; empty for none.
    property string selectedSwatch
    // The row's tooltip, over its title.
    property string help
    signal picked(string name)
    signal customRequested()

    // Relative lightness, 0 for black and 1 for white.
    function lightness(value) {
        return 0.2126 * value.r + 0.7152 * value.g + 0.0722 * value.b
    }

    implicitWidth: leading.implicitWidth + 8 + well.implicitWidth
    implicitHeight: 20

    Row {
        id: leading
        anchors.verticalCenter: parent.verticalCenter
        spacing: Units.spacingM

        Text {
            width: 30
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            font: Theme.hintFont
            color: Theme.textMuted
            elide: Text.ElideRight

            AppToolTip.text: root.help
            AppToolTip.visible: titleHover.hovered && root.help !== ""
            AppToolTip.delay: 600

            HoverHandler {
                id: titleHover
            }
        }

        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: Units.spacingXS

            Repeater {
                model: CollageColorSwatches.all

                T.AbstractButton {
                    id: swatch

                    required property var modelData
                    readonly property bool selected: modelData.name === root.selectedSwatch

                    objectName: "swatch-" + modelData.name
                    implicitWidth: 20
                    implicitHeight: 20
                    focusPolicy: Qt.NoFocus
                    Accessible.name: root.title + modelData.name
                    Accessible.selected: selected
                    AppToolTip.text: modelData.name
                    AppToolTip.visible: hovered
                    AppToolTip.delay: 600
                    onClicked: root.picked(modelData.name)

                    Rectangle {
                        x: 2
                        y: 2
                        width: 16
                        height: 16
                        radius: 8
                        color: swatch.modelData.value.a < 0.02 ? "transparent" : swatch.modelData.value
                    }

                    CheckerboardBackground {
                        objectName: "swatchCheckerboard"
                        x: 2
                        y: 2
                        width: 16
                        height: 16
                        cell: 4
                        round: true
                        visible: swatch.modelData.value.a < 0.02
                    }

                    Rectangle {
                        objectName: "swatchOutline"
                        // A swatch about as light as the column behind it (black on a dark
                        // theme, white on a light one) is outlined so that it still shows.
                        readonly property bool blendsIn: swatch.modelData.value.a >= 0.02
                            && Math.abs(root.lightness(swatch.modelData.value) - root.lightness(Theme.bgSidebar)) < 0.3
                        x: 2
                        y: 2
                        width: 16
                        height: 16
                        radius: 8
                        color: "transparent"
                        border.width: 1
                        border.color: blendsIn ? Theme.textMuted : Theme.border
                    }

                    Rectangle {
                        objectName: "swatchRing"
                        anchors.fill: parent
                        radius: width / 2
                        color: "transparent"
                        border.width: 1.5
                        border.color: swatch.selected ? Theme.accent : "transparent"
                    }
                }
            }
        }
    }

    T.AbstractButton {
        id: well
        objectName: "colorWell"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: 30
        implicitHeight: 20
        focusPolicy: Qt.NoFocus
        hoverEnabled: true
        Accessible.name: "自定义" + root.title + "颜色"
        AppToolTip.text: "自定义" + root.title + "颜色"
        AppToolTip.visible: hovered
        AppToolTip.delay: 600
        onClicked: root.customRequested()

        background: Item {
            ChromeShape {
                anchors.fill: parent
                role: "control"
                corner: 5
                fillColor: well.hovered ? Theme.bgHover : Theme.bgHighlight
            }

            CheckerboardBackground {
                anchors.fill: parent
                anchors.margins: 4
                cell: 4
                visible: root.color.a < 1
            }

            Rectangle {
                anchors.fill: parent
                anchors.margins: 4
                color: root.color
                border.width: 1
                border.color: Theme.border
            }

            ChromeBorder {
                anchors.fill: parent
                anchors.margins: -bleed
                role: "control"
                corner: 5
                lineWidth: 1
                color: Theme.borderSubtle
                calibrationColor: Theme.accentSecondary
            }
        }
    }
}
