import QtQuick
import Tavrilune.Design

// A favourite of the masonry: its picture (at most 220 high) or up to eight lines of its
// text, and for the first five cards a footer with the number and the quick-paste key;
// the folder dots at the top-trailing corner, the selection outline and the hover look.
// Its height follows its width, so the masonry can measure it.
Item {
    id: root

    required property string kind
    required property string cardText
    required property string preview
    required property string imagePath
    required property var folderColors
    property int position: -1
    property string hotKeyText: ""
    property bool isSelected: false

    readonly property bool isImage: kind === "image"
    readonly property bool hasFooter: position >= 0 && position <= 4
    readonly property real contentHeight: isImage ? imageArea.height : textContent.implicitHeight

    implicitHeight: 8 + contentHeight + (hasFooter ? 8 + footer.implicitHeight : 0) + 8
    Accessible.role: Accessible.Button
    Accessible.name: position < 0 ? "收藏，" + preview : "收藏第 " + (position + 1) + " 条，" + preview
    Accessible.description: "点击粘贴" + (hotKeyText.length > 0 ? "，快捷键 " + hotKeyText : "")

    ChromeShape {
        id: shape
        anchors.fill: parent
        role: "card"
        corner: 8
        fillColor: Theme.bgHighlight
    }

    CompactHover {
        anchors.fill: parent
        cornerRadius: 8

        Text {
            id: textContent
            objectName: "cardText"
            visible: !root.isImage
            x: 8
            y: 8
            width: root.width - 16
            text: root.cardText
            font: Theme.labelFont
            color: Theme.textPrimary
            wrapMode: Text.Wrap
            maximumLineCount: 8
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }

        Item {
            id: imageArea
            visible: root.isImage
            x: 8
            y: 8
            width: root.width - 16
            height: !root.isImage ? 0
                  : preview.hasImage ? Math.min(220, preview.imageSize.height > 0
                                                     ? width * preview.imageSize.height / preview.imageSize.width : 100)
                  : 100

            AsyncImagePreview {
                id: preview
                objectName: "cardPreview"
                anchors.fill: parent
                path: root.isImage ? root.imagePath : ""
                maxPixelSize: 320
                active: root.isImage
                fillMode: AsyncImagePreview.Fit
            }

            Column {
                anchors.centerIn: parent
                visible: !preview.hasImage
                spacing: 6

                SymbolImage {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 15
                    height: 15
                    name: "photo"
                    pointSize: 13
                    color: Theme.textMuted
                }

                Text {
                    objectName: "cardImageState"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: preview.isFinal ? "图片不可用" : "加载中…"
                    font: { Theme.revision; return ControlStyle.kitFont(11, "medium") }
                    color: Theme.textMuted
                }
            }
        }

        Item {
            id: footer
            objectName: "cardFooter"
            visible: root.hasFooter
            x: 8
            y: 8 + root.contentHeight + 8
            width: root.width - 16
            implicitHeight: number.implicitHeight

            Text {
                id: number
                objectName: "cardNumber"
                text: root.position + 1
                font: { Theme.revision; return ControlStyle.systemFont(10, "medium") }
                color: Theme.textMuted
            }

            Text {
                objectName: "cardHotKey"
                anchors.right: parent.right
                anchors.left: number.right
                anchors.leftMargin: 4
                horizontalAlignment: Text.AlignRight
                visible: root.hotKeyText.length > 0
                text: root.hotKeyText
                font: number.font
                color: Theme.textMuted
                elide: Text.ElideLeft
            }
        }
    }

    FolderDots {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 5
        colors: root.folderColors
    }

    ChromeBorder {
        anchors.fill: parent
        anchors.margins: -bleed
        role: "card"
        corner: 8
        lineWidth: 1
        color: root.isSelected ? Theme.accent : Theme.border
        calibrationColor: Theme.accent
    }

    ChromeShape {
        objectName: "cardSelection"
        anchors.fill: parent
        visible: root.isSelected
        role: "card"
        corner: 8
        fillColor: "transparent"
        strokeColor: Theme.accent
        strokeWidth: 2
    }
}
