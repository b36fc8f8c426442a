import QtQuick
import QtQuick.Controls as Controls
import Tavrilune.Design
import Tavrilune.Collage

// The collage window: the header with the canvas ratio, the export size and the
// commands; under a rule the image source, the canvas and the inspector; and the status
// message over the top edge. The columns are built once and stay; while the window is
// hidden they decode nothing.
Item {
    id: root

    required property CollagePanelModel panel
    // Set by the floating panel while the window is shown.
    property bool isPanelVisible: false

    implicitWidth: 1100
    implicitHeight: 720

    onIsPanelVisibleChanged: panel.isPanelVisible = isPanelVisible
    Component.onCompleted: panel.isPanelVisible = isPanelVisible

    ChromeBackdrop {
        anchors.fill: parent
        level: "base"
    }

    CollageHeader {
        id: header
        objectName: "collageHeader"
        width: parent.width
        height: 52
        panel: root.panel
    }

    Rectangle {
        id: headerRule
        y: header.height
        width: parent.width
        height: Units.dividerThickness
        color: Theme.border
    }

    Row {
        objectName: "collageColumns"
        y: headerRule.y + 1
        width: parent.width
        height: parent.height - y

        CollageSourceColumn {
            objectName: "sourceColumn"
            width: 212
            height: parent.height
            panel: root.panel
        }

        Rectangle {
            width: 1
            height: parent.height
            color: Theme.border
        }

        CollageCanvas {
            objectName: "canvasColumn"
            width: parent.width - 212 - 252 - 2
            height: parent.height
            panel: root.panel
        }

        Rectangle {
            width: 1
            height: parent.height
            color: Theme.border
        }

        Rectangle {
            objectName: "inspectorColumn"
            width: 252
            height: parent.height
            color: Theme.bgSidebar

            Controls.ScrollView {
                id: inspectorScroll
                objectName: "inspectorScroll"
                anchors.fill: parent
                contentWidth: availableWidth
                Controls.ScrollBar.horizontal.policy: Controls.ScrollBar.AlwaysOff

                CollageSettingsColumn {
                    objectName: "inspector"
                    width: inspectorScroll.availableWidth
                    panel: root.panel
                }
            }
        }
    }

    CollageStatusCapsule {
        objectName: "statusCapsule"
        anchors.horizontalCenter: parent.horizontalCenter
        message: root.panel.statusMessage
    }
}
