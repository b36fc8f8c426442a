pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Tavrilune.Design
import Tavrilune.Collage

// The export scales 1x, 2x and 3x side by side; the chosen one sits on a raised
// segment. The owner binds `selection` (1, 2 or 3) and stores what `activated` reports.
Item {
    id: root

    property int selection: 2
    signal activated(int scale)

    implicitWidth: segments.implicitWidth + 4
    implicitHeight: segments.implicitHeight + 4

    AppToolTip.text: "导出倍率"
    AppToolTip.visible: hover.hovered
    AppToolTip.delay: 600

    HoverHandler {
        id: hover
    }

    ChromeShape {
        anchors.fill: parent
        role: "control"
        corner: 7
        fillColor: Theme.bgHighlight
    }

    ChromeBorder {
        anchors.fill: parent
        anchors.margins: -bleed
        role: "control"
        corner: 7
        lineWidth: 1
        color: Theme.borderSubtle
        calibrationColor: Theme.accentSecondary
    }

    Row {
        id: segments
        x: 2
        y: 2
        spacing: Units.spacingXXS

        Repeater {
            model: [1, 2, 3]

            T.AbstractButton {
                id: segment

                required property int modelData
                readonly property bool selected: modelData === root.selection

                objectName: "scale-" + modelData
                implicitWidth: 30
                implicitHeight: 22
                focusPolicy: Qt.NoFocus
                Accessible.name: "导出 " + modelData + "x"
                Accessible.selected: selected
                onClicked: root.activated(modelData)

                background: Item {
                    visible: segment.selected

                    ChromeShadow {
                        anchors.fill: parent
                        anchors.margins: -extent
                        role: "control"
                        corner: 5
                        color: Theme.opacity("black", 0.08)
                        radius: 1
                        offsetY: 1
                    }

                    ChromeShape {
                        anchors.fill: parent
                        role: "control"
                        corner: 5
                        fillColor: Theme.bgElevated
                    }
                }

                contentItem: Text {
                    text: segment.modelData + "x"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font: ControlStyle.systemFont(11, "semibold", "rounded")
                    color: segment.selected ? Theme.textPrimary : Theme.textMuted
                }
            }
        }
    }
}
