import QtQuick
import QtQuick.Templates as T
import Tavrilune.Design
import Tavrilune.Capture

// The scrolling-capture HUD: what the capture has taken, its hint, finish and cancel on a
// dark capsule filling the panel. The capsule's background drags the panel; the buttons
// take their own presses, and the panel hands every key to the controller.
Item {
    id: root

    required property var controller

    readonly property bool exporting: controller.phaseName === "exporting"

    implicitWidth: 360
    implicitHeight: 84

    // Without a compositing manager the panel is cut to the capsule.
    function reshape() {
        const panel = root.Window.window
        if (panel && panel.setVisibleShape)
            panel.setVisibleShape(Qt.rect(0, 0, width, height), height / 2)
    }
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

    Column {
        anchors.centerIn: parent
        width: parent.width - 28
        spacing: 4

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10

            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                name: "arrow.up.and.down"
                pointSize: 12
                color: Theme.accent
            }

            Text {
                objectName: "title"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, 220)
                text: root.controller.scrolling.hudStatus
                font: ScreenshotToolbarChrome.font(12, "semibold", true)
                color: "white"
                maximumLineCount: 1
                elide: Text.ElideRight
            }

            T.AbstractButton {
                id: finishButton
                objectName: "finish"
                anchors.verticalCenter: parent.verticalCenter
                visible: !root.exporting
                leftPadding: 10
                rightPadding: 10
                topPadding: 5
                bottomPadding: 5
                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                implicitHeight: implicitContentHeight + topPadding + bottomPadding
                text: "完成"
                contentItem: Text {
                    text: finishButton.text
                    font: ScreenshotToolbarChrome.font(11, "semibold", false)
                    color: Theme.accentForeground
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: height / 2
                    color: Theme.accent
                }
                // The HUD, this button included, may go with the capture.
                onClicked: Qt.callLater(root.controller.finishScrollingCapture, false)

                Accessible.role: Accessible.Button
                Accessible.name: text
                AppToolTip.text: "完成拼接（回车）"
                AppToolTip.visible: hovered
                AppToolTip.delay: 600
            }

            T.AbstractButton {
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
                onClicked: Qt.callLater(root.controller.cancelScrollingCapture)

                Accessible.role: Accessible.Button
                Accessible.name: "取消"
                AppToolTip.text: "取消（Esc）"
                AppToolTip.visible: hovered
                AppToolTip.delay: 600
            }
        }

        Text {
            objectName: "hint"
            width: parent.width
            visible: !root.exporting && root.controller.scrolling.statusHint !== ""
            text: root.controller.scrolling.statusHint
            font: ScreenshotToolbarChrome.font(10, "medium", false)
            color: Qt.rgba(1, 1, 1, 0.65)
            horizontalAlignment: Text.AlignHCenter
            maximumLineCount: 1
            elide: Text.ElideRight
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
