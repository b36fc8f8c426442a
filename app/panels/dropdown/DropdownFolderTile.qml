import QtQuick
import Tavrilune.Design

// A folder of the favourites tab: its icon and name, the member count with "收集中"
// while it collects, a bar of its colour along the leading edge; highlighted with an
// accent outline while selected or open. A click opens its flyout; a right click shows
// its menu.
Item {
    id: root

    property var folder: ({})
    property bool isSelected: false

    signal clicked()
    signal menuRequested()

    readonly property bool highlighted: isSelected || folder.isOpen === true
    readonly property color folderColor: folder.folderColor !== undefined ? folder.folderColor : Theme.accent

    implicitHeight: Math.max(icon.height, texts.implicitHeight) + 14
    Accessible.role: Accessible.Button
    Accessible.name: folder.accessibilityLabel !== undefined ? folder.accessibilityLabel : ""
    Accessible.description: "点击或回车打开"

    ChromeShape {
        id: shape
        anchors.fill: parent
        role: "card"
        corner: 8
        fillColor: root.highlighted && Theme.buttonChrome !== "pixel" ? Theme.opacity(Theme.accent, 0.14)
                                                                      : Theme.bgHighlight
    }

    // The colour bar: the first 3 points of a tile-shaped fill, so that it follows the
    // tile's corners.
    Item {
        width: 3
        height: parent.height
        clip: true

        ChromeShape {
            objectName: "folderBar"
            width: root.width
            height: parent.height
            role: "card"
            corner: 8
            fillColor: root.folderColor
        }
    }

    CompactHover {
        anchors.fill: parent
        cornerRadius: 8

        SymbolImage {
            id: icon
            objectName: "folderIcon"
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 15
            height: 15
            name: "folder"
            pointSize: 13
            color: root.folderColor
        }

        Column {
            id: texts
            anchors.left: icon.right
            anchors.leftMargin: 7
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1

            Text {
                objectName: "folderName"
                width: parent.width
                text: root.folder.name !== undefined ? root.folder.name : ""
                font: ControlStyle.systemFont(12, "semibold")
                color: Theme.textPrimary
                elide: Text.ElideRight
                maximumLineCount: 1
                textFormat: Text.PlainText
            }

            Row {
                spacing: Units.spacingXS

                Text {
                    objectName: "folderCount"
                    text: (root.folder.memberCount !== undefined ? root.folder.memberCount : 0) + " 条"
                    font: ControlStyle.systemFont(10, "medium")
                    color: Theme.textMuted
                }

                Text {
                    objectName: "folderCollecting"
                    visible: root.folder.isCollecting === true
                    text: "收集中"
                    font: ControlStyle.systemFont(10, "medium")
                    color: root.folderColor
                }
            }
        }
    }

    ChromeShape {
        objectName: "folderOutline"
        anchors.fill: parent
        role: "card"
        corner: 8
        fillColor: "transparent"
        strokeColor: root.highlighted ? Theme.accent : Theme.border
        strokeWidth: root.highlighted ? 1.5 : 1
    }

    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: root.clicked()
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: root.menuRequested()
    }
}
