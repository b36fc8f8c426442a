import QtQuick
import Tavrilune.Design
import Tavrilune.Collage

// The inspector's background image: a command to choose one, or the chosen picture with
// its name and the commands to change or remove it.
Item {
    id: root

    required property CollagePanelModel panel

    readonly property string path: panel.collageStyle.backgroundImagePath
    readonly property bool chosen: path !== ""

    implicitHeight: chosen ? 40 : choose.implicitHeight

    CollageCommandButton {
        id: choose
        objectName: "chooseBackgroundButton"
        width: parent.width
        visible: !root.chosen
        isFullWidth: true
        text: "选择图片…"
        systemImage: "photo"
        help: "选择铺在格子后面的背景图"
        onClicked: root.panel.pickBackgroundImage()
    }

    Row {
        objectName: "backgroundImageDetails"
        visible: root.chosen
        spacing: Units.spacingL

        Item {
            width: 40
            height: 40

            Rectangle {
                anchors.fill: parent
                radius: 6
                color: Theme.bgHighlight
                visible: !thumbnail.hasImage
            }

            AsyncImagePreview {
                id: thumbnail
                anchors.fill: parent
                path: root.path
                maxPixelSize: 120
                active: true
                fillMode: AsyncImagePreview.Fill
                cornerRadius: 6
            }

            Rectangle {
                anchors.fill: parent
                radius: 6
                color: "transparent"
                border.width: 1
                border.color: Theme.borderSubtle
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: Units.spacingXS

            Text {
                objectName: "backgroundFileName"
                width: root.width - 50
                text: root.path.substring(root.path.lastIndexOf("/") + 1)
                font: Theme.hintFont
                color: Theme.textSecondary
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }

            Row {
                spacing: Units.spacingL

                Repeater {
                    model: [
                        {name: "replaceBackgroundButton", title: "更换", danger: false},
                        {name: "removeBackgroundButton", title: "移除", danger: true}
                    ]

                    CollagePressButton {
                        id: pressButton
                        required property var modelData
                        objectName: modelData.name
                        implicitWidth: label.implicitWidth
                        implicitHeight: label.implicitHeight
                        Accessible.name: modelData.title
                        onClicked: modelData.danger ? root.panel.removeBackgroundImage() : root.panel.pickBackgroundImage()

                        contentItem: Text {
                            id: label
                            text: pressButton.modelData.title
                            font.family: Theme.hintFont.family
                            font.pixelSize: Theme.hintFont.pixelSize
                            font.weight: Font.DemiBold
                            color: pressButton.modelData.danger ? Theme.danger : Theme.accent
                        }
                    }
                }
            }
        }
    }
}
