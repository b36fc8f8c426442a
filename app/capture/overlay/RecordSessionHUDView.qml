import QtQuick
import QtQuick.Templates as T
import Tavrilune.Design
import Tavrilune.Capture

// The recording HUD: indicator, status line, stop (while recording) and cancel on a dark
// capsule centred in the panel. The capsule's background drags the panel; the buttons
// take their own presses.
Item {
    id: root

    required property RecordSessionHUDViewModel model

    implicitWidth: 400
    implicitHeight: 76

    Item {
        id: capsule
        objectName: "capsule"
        anchors.centerIn: parent
        width: row.implicitWidth + 28
        height: row.implicitHeight + 20

        // Without a compositing manager the panel is cut to the capsule.
        function reshape() {
            const panel = root.Window.window
            if (panel && panel.setVisibleShape)
                panel.setVisibleShape(Qt.rect(x, y, width, height), height / 2)
        }
        onXChanged: reshape()
        onYChanged: reshape()
        onWidthChanged: reshape()
        onHeightChanged: reshape()
        Component.onCompleted: reshape()

        RecordHUDWindowDragView {
            anchors.fill: parent
        }

        Rectangle {
            objectName: "capsuleFill"
            anchors.fill: parent
            radius: height / 2
            color: Qt.rgba(0.12, 0.13, 0.16, 0.96)
        }

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 10

            Item {
                width: 16
                height: 16
                anchors.verticalCenter: parent.verticalCenter

                RecordProgressRing {
                    objectName: "ring"
                    anchors.fill: parent
                    visible: root.model.showsRing
                    progress: root.model.progress
                    tint: root.model.red

                    Accessible.role: Accessible.ProgressBar
                    Accessible.name: "录制进度"
                    Accessible.description: root.model.progressText
                }

                Rectangle {
                    objectName: "dot"
                    anchors.fill: parent
                    visible: !root.model.showsRing
                    radius: width / 2
                    color: root.model.dotColor
                }
            }

            Text {
                objectName: "status"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, 230)
                text: root.model.statusText
                font: ScreenshotToolbarChrome.font(12, "semibold", true)
                color: "white"
                maximumLineCount: 1
                elide: Text.ElideRight
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 10
            }

            T.AbstractButton {
                id: stopButton
                objectName: "stop"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.model.showsStop
                leftPadding: 10
                rightPadding: 10
                topPadding: 5
                bottomPadding: 5
                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                implicitHeight: implicitContentHeight + topPadding + bottomPadding
                text: "停止"
                contentItem: Text {
                    text: stopButton.text
                    font: ScreenshotToolbarChrome.font(11, "semibold", false)
                    color: Theme.accentForeground
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: height / 2
                    color: Theme.accent
                }
                // Later: the HUD, this button included, may go with the recording.
                onClicked: Qt.callLater(root.model.stop)

                Accessible.role: Accessible.Button
                Accessible.name: text
                AppToolTip.text: "提前结束并导出（空格）"
                AppToolTip.visible: hovered
                AppToolTip.delay: 600
            }

            T.AbstractButton {
                id: cancelButton
                objectName: "cancel"
                anchors.verticalCenter: parent.verticalCenter
                padding: 6
                implicitWidth: 10 + 2 * padding
                implicitHeight: 10 + 2 * padding
                contentItem: SymbolImage {
                    name: "xmark"
                    pointSize: 10
                    color: Qt.rgba(1, 1, 1, 0.85)
                }
                background: Item {}
                onClicked: Qt.callLater(root.model.cancel)

                Accessible.role: Accessible.Button
                Accessible.name: "取消"
                AppToolTip.text: "取消（Esc）"
                AppToolTip.visible: hovered
                AppToolTip.delay: 600
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.14)
        }
    }
}
