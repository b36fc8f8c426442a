import QtQuick
import Tavrilune.Capture

// The live stitch preview: the long image as it grows, as wide as the panel allows and
// scrolled to its newest rows whenever a strip comes in.
Item {
    id: root

    required property var controller

    readonly property size imageSize: controller.scrolling.previewSize
    readonly property bool hasImage: imageSize.width > 0

    implicitWidth: 148
    implicitHeight: 280

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Qt.rgba(0.12, 0.13, 0.16, 0.96)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.14)
    }

    Column {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8

        Text {
            id: title
            text: "拼接预览"
            font: ScreenshotToolbarChrome.font(10, "semibold", false)
            color: Qt.rgba(1, 1, 1, 0.75)
        }

        Rectangle {
            id: well
            width: parent.width
            height: parent.height - title.height - parent.spacing
            radius: 6
            clip: true
            color: root.hasImage ? Qt.rgba(0, 0, 0, 0.35) : Qt.rgba(1, 1, 1, 0.06)

            Flickable {
                id: scroller
                objectName: "previewScroller"
                anchors.fill: parent
                visible: root.hasImage || root.imageSize.height > 0
                interactive: false
                contentWidth: width
                contentHeight: picture.height + 1

                function scrollToBottom() {
                    contentY = Math.max(0, contentHeight - height)
                }
                onContentHeightChanged: scrollToBottom()
                onHeightChanged: scrollToBottom()

                FrozenScreenItem {
                    id: picture
                    objectName: "previewImage"
                    width: scroller.width
                    height: root.imageSize.width > 0
                            ? Math.max(width * root.imageSize.height / root.imageSize.width, 1) : 1
                    image: root.controller.scrolling.previewImage
                }
            }

            Text {
                anchors.fill: parent
                anchors.margins: 8
                visible: !root.hasImage
                text: "向下滚动以延伸"
                font: ScreenshotToolbarChrome.font(10, "regular", false)
                color: Qt.rgba(1, 1, 1, 0.45)
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
            }

            Connections {
                target: root.controller.scrolling
                function onProgressChanged() { scroller.scrollToBottom() }
            }
        }
    }
}
