// The delegates here take their model data and the outer ids from their context: declared
// required or bound to this file, the Repeater builds them before they have a parent,
// which their anchors read. The lint allows the access.
// qmllint disable unqualified
import QtQuick
import Tavrilune.Design
import Tavrilune.Capture

// The annotation colour: a swatch per preset (and the custom colour once chosen), the
// chosen one ringed more strongly, and the colour wheel.
ScreenshotOptionChip {
    id: chip

    required property QtObject controller

    spacing: 3

    ScreenshotChipLabel {
        text: "颜色"
    }
    Repeater {
        objectName: "swatches"
        model: chip.controller.document.annotationColorSwatches

        ScreenshotPlainButtonStyle {
            objectName: "swatch-" + modelData.hex
            readonly property bool chosen: chip.controller.document.annotationColor === modelData.hex
            readonly property string title: modelData.title
            anchors.verticalCenter: parent.verticalCenter
            hoverEnabled: true
            Accessible.name: modelData.title
            Accessible.selected: chosen
            AppToolTip.text: modelData.title
            AppToolTip.visible: hovered
            AppToolTip.delay: 600
            onClicked: chip.controller.document.updateAnnotationColor(modelData.value)

            contentItem: Rectangle {
                implicitWidth: 9
                implicitHeight: 9
                radius: 4.5
                color: modelData.hex
                border.width: parent.chosen ? 1 : 0.5
                border.color: parent.chosen ? (Theme.isDark ? "white" : Qt.rgba(0, 0, 0, 0.55))
                                            : (Theme.isDark ? Qt.rgba(1, 1, 1, 0.28) : Qt.rgba(0, 0, 0, 0.18))
            }
        }
    }
    ScreenshotColorWheelButton {
        anchors.verticalCenter: parent.verticalCenter
        controller: chip.controller
    }
}
