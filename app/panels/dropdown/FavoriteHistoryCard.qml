// Components here reach outer ids; binding them to this file (ComponentBehavior: Bound)
// would make Qt 6.4's Loader refuse to build them, so the lint allows the access.
// qmllint disable unqualified
import QtQuick
import Tavrilune.Design

// A favourite of the masonry: its picture (at most 220 high) or up to eight lines of its
// text, and for the first five cards a footer with the number and the quick-paste key;
// the folder dots at the top-trailing corner, the selection outline and the hover look.
// Its height follows its width, so the masonry can measure it. Parts a card does not
// show are not built: the masonry holds up to 600 cards.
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
    // The hover look of CompactHover, folded into the card: its fill is the card's own
    // colour, so only its outline shows (under the selection's, which wins). The masonry
    // tracks the pointer for all its cards.
    property bool hovering: false

    readonly property bool isImage: kind === "image"
    readonly property bool hasFooter: position >= 0 && position <= 4
    readonly property real contentHeight: isImage ? (imageLoader.item ? imageLoader.item.height : 100)
                                                  : textContent.implicitHeight

    implicitHeight: 8 + contentHeight + (hasFooter ? 8 + footer.implicitHeight : 0) + 8
    Accessible.role: Accessible.Button
    Accessible.name: position < 0 ? "收藏，" + preview : "收藏第 " + (position + 1) + " 条，" + preview
    Accessible.description: "点击粘贴" + (hotKeyText.length > 0 ? "，快捷键 " + hotKeyText : "")

    ChromeShape {
        anchors.fill: parent
        role: "card"
        corner: 8
        fillColor: Theme.bgHighlight
    }


    Text {
        id: textContent
        objectName: "cardText"
        visible: !root.isImage
        x: 8
        y: 8
        width: root.width - 16
        text: root.isImage ? "" : root.cardText
        font: Theme.labelFont
        color: Theme.textPrimary
        wrapMode: Text.Wrap
        maximumLineCount: 8
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }

    Loader {
        id: imageLoader
        x: 8
        y: 8
        width: root.width - 16
        active: root.isImage
        sourceComponent: Item {
            height: preview.hasImage && preview.imageSize.width > 0
                    ? Math.min(220, width * preview.imageSize.height / preview.imageSize.width) : 100

            AsyncImagePreview {
                id: preview
                objectName: "cardPreview"
                anchors.fill: parent
                path: root.imagePath
                maxPixelSize: 320
                active: true
                fillMode: AsyncImagePreview.Fit
            }

            Column {
                anchors.centerIn: parent
                visible: !preview.hasImage
                spacing: Units.spacingS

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
                    font: ControlStyle.kitFootnoteFont
                    color: Theme.textMuted
                }
            }
        }
    }

    Loader {
        id: footer
        objectName: "cardFooter"
        x: 8
        y: 8 + root.contentHeight + 8
        width: root.width - 16
        active: root.hasFooter
        visible: active
        sourceComponent: Item {
            implicitHeight: number.implicitHeight

            Text {
                id: number
                objectName: "cardNumber"
                text: root.position + 1
                font: ControlStyle.systemFont(10, "medium")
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

    Loader {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 5
        active: root.folderColors.length > 0
        sourceComponent: FolderDots {
            colors: root.folderColors
        }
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

    Loader {
        anchors.fill: parent
        active: root.isSelected || root.hovering
        sourceComponent: ChromeShape {
            objectName: root.isSelected ? "cardSelection" : "cardHover"
            role: root.isSelected ? "card" : "control"
            corner: 8
            fillColor: "transparent"
            strokeColor: root.isSelected ? Theme.accent : Theme.opacity(Theme.accent, 0.28)
            strokeWidth: root.isSelected ? 2 : 1
        }
    }
}
