pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tavrilune.Design

// One bar of segments, each showing its current choice and opening a menu of checkable
// options. `segments` is a list of {id, label, title, options}, each option
// {id, title, isSelected, select}; choosing an unchecked option runs its `select`,
// and the owner rebuilds the segments with the new titles and checks.
Item {
    id: root

    property var segments: []

    implicitWidth: bar.implicitWidth
    implicitHeight: Units.fieldHeight

    MenuChipMenus {
        id: menus
    }

    ChromeShape {
        anchors.fill: parent
        role: "control"
        fillColor: Theme.bgHighlight
    }

    RowLayout {
        id: bar
        anchors.fill: parent
        spacing: 0

        Repeater {
            model: root.segments

            RowLayout {
                id: segment

                required property var modelData
                required property int index

                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: implicitWidth
                spacing: 0

                Rectangle {
                    objectName: "segmentDivider"
                    visible: segment.index > 0
                    Layout.alignment: Qt.AlignVCenter
                    implicitWidth: 1
                    implicitHeight: 14
                    color: Theme.borderSubtle
                }

                MouseArea {
                    id: opener
                    objectName: "segment-" + segment.modelData.id
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    implicitWidth: title.implicitWidth + label.spacing + chevron.width + 8
                    implicitHeight: Units.fieldHeight

                    Accessible.role: Accessible.ButtonMenu
                    Accessible.name: ControlStyle.menuChipAccessibleName(segment.modelData.label, segment.modelData.title)
                    Accessible.onPressAction: open()

                    function open() {
                        const corner = opener.mapToGlobal(0, opener.height)
                        menus.open(segment.modelData.options, corner.x, corner.y)
                    }

                    onClicked: open()

                    Row {
                        id: label
                        anchors.centerIn: parent
                        spacing: 3

                        Text {
                            id: title
                            objectName: "segmentTitle"
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, opener.width - 8 - chevron.width - label.spacing)
                            text: segment.modelData.title
                            font: ControlStyle.kitFootnoteFont
                            color: Theme.textPrimary
                            // Shrinks to 80 % before it is cut.
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 9
                            maximumLineCount: 1
                            elide: Text.ElideRight
                        }

                        SymbolImage {
                            id: chevron
                            anchors.verticalCenter: parent.verticalCenter
                            width: 7
                            height: 7
                            name: "chevron.down"
                            pointSize: 7
                            color: Theme.textMuted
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
