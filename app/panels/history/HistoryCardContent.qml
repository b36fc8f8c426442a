// Components here reach outer ids; binding them to this file (ComponentBehavior: Bound)
// would make Qt 6.4's Loader refuse to build them, so the lint allows the access.
// qmllint disable unqualified
import QtQuick
import QtQuick.Layouts
import Tavrilune.Design
import Tavrilune.History

// The inside of a clipboard record's card: a header (kind title, a file's size, age,
// favourite star, kind icon or colour swatch), a preview by kind and a footer (source
// application and count). A colour record draws its texts in its own ink; the chrome
// around it, the colour fill included, belongs to the host.
Item {
    id: root

    // The record's card value (HistoryCardValues).
    property var card: ({})
    // The picture, unless already decoded, waits while set.
    property bool deferImageLoads: false
    // What the card shows changed after it was first drawn: a new card value, or a
    // file summary, picture, thumbnail or application icon that came later.
    signal shownChanged()

    onCardChanged: shownChanged()

    readonly property bool isColor: card.isColor === true
    readonly property bool isFile: card.kind === "file"
    readonly property color secondaryColor: isColor ? card.mutedInkColor : Theme.textMuted
    readonly property color kindTint: card.kind === "link" ? Theme.kindLink
                                    : card.kind === "image" ? Theme.kindImage
                                    : card.kind === "file" ? Theme.accentSecondary : Theme.kindText
    readonly property string headerTitle: isColor ? "颜色"
                                        : isFile ? (fileSummary.isLoaded ? fileSummary.typeTitle : "文件")
                                        : (card.kindTitle ?? "")
    readonly property color titleColor: isColor ? card.inkColor
                                      : isFile && fileSummary.isMissing ? Theme.warning : kindTint

    FileRecordSummaryLoader {
        id: fileSummary
        recordId: root.isFile ? (root.card.id ?? "") : ""
        paths: root.isFile ? (root.card.filePaths ?? []) : []
        onSummaryChanged: root.shownChanged()
    }

    RowLayout {
        id: header
        x: 12
        y: 10
        width: root.width - 24
        spacing: root.isFile ? 5 : 8

        Text {
            objectName: "headerTitle"
            Layout.minimumWidth: implicitWidth
            text: root.headerTitle
            font: ControlStyle.systemFont(root.isFile ? 11 : 12, "semibold")
            color: root.titleColor
            maximumLineCount: 1
        }

        Text {
            objectName: "fileSize"
            Layout.minimumWidth: implicitWidth
            visible: root.isFile && fileSummary.sizeText !== ""
            text: fileSummary.sizeText
            font: ControlStyle.systemFont(9, "medium")
            color: root.secondaryColor
            maximumLineCount: 1
        }

        Text {
            objectName: "age"
            readonly property real size: root.isFile ? 9 : 10
            Layout.preferredWidth: implicitWidth
            Layout.minimumWidth: implicitWidth * 0.8
            text: root.card.ageText ?? ""
            font: ControlStyle.systemFont(size, "medium")
            color: root.secondaryColor
            maximumLineCount: 1
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Math.floor(size * 0.8)
        }

        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: root.isFile ? 0 : 6
        }

        SymbolImage {
            objectName: "favoriteStar"
            Layout.preferredWidth: 10
            Layout.preferredHeight: 10
            visible: root.card.isFavorite === true
            name: "star.fill"
            pointSize: 10
            color: root.isColor ? root.card.mutedInkColor : Theme.warning

            HoverHandler { id: starHover }
            AppToolTip.text: "已收藏"
            AppToolTip.visible: starHover.hovered
            AppToolTip.delay: 600
        }

        Rectangle {
            objectName: "colorSwatch"
            visible: root.isColor
            Layout.preferredWidth: 14
            Layout.preferredHeight: 14
            radius: 3
            color: Theme.opacity("white", 0.25)
            border.width: 1
            border.color: Theme.opacity(root.card.inkColor ?? "transparent", 0.45)
        }

        AppIcon {
            objectName: "kindIcon"
            visible: !root.isColor && !root.isFile
            systemName: root.card.kind === "link" ? "link" : root.card.kind === "image" ? "photo" : "text.alignleft"
            size: "xs"
            style: "plain"
            foregroundColor: Theme.textDim
        }
    }

    Loader {
        id: preview
        x: 12
        y: header.y + header.height + 6
        width: root.width - 24
        height: Math.max(0, footer.y - 8 - y)
        sourceComponent: root.card.kind === "link" ? linkPreview
                       : root.card.kind === "image" ? imagePreview
                       : root.card.kind === "file" ? filePreview : textPreview
    }

    Component {
        id: textPreview

        Text {
            objectName: "previewText"
            text: root.card.preview ?? ""
            wrapMode: Text.Wrap
            maximumLineCount: 5
            elide: Text.ElideRight
            font: root.isColor ? ControlStyle.monospacedFont(13, "semibold") : ControlStyle.systemFont(13)
            color: root.isColor ? root.card.inkColor : Theme.textPrimary
        }
    }

    Component {
        id: linkPreview

        Column {
            spacing: Units.spacingS

            SymbolLabel {
                objectName: "linkHost"
                width: Math.min(implicitWidth, parent.width)
                visible: text !== ""
                text: root.card.linkHost ?? ""
                symbol: "globe"
                pointSize: 13
                font: ControlStyle.systemFont(11, "semibold")
                color: Theme.accentSecondary
            }

            Text {
                objectName: "previewText"
                width: parent.width
                // The room left under the host; an elided text's own height follows the
                // height it is given, so binding to it would loop.
                height: Math.max(0, parent.height - y)
                text: root.card.preview ?? ""
                wrapMode: Text.Wrap
                maximumLineCount: 4
                elide: Text.ElideRight
                font: ControlStyle.systemFont(13)
                color: Theme.textPrimary
            }
        }
    }

    Component {
        id: imagePreview

        Item {
            Rectangle {
                anchors.fill: parent
                visible: picture.hasImage
                radius: 6
                color: Theme.bgHighlight
            }

            AsyncImagePreview {
                id: picture
                objectName: "picture"
                anchors.fill: parent
                path: root.card.imagePath ?? ""
                maxPixelSize: 512
                active: true
                deferLoading: root.deferImageLoads
                cornerRadius: 6
                onResultChanged: root.shownChanged()
            }

            SymbolLabel {
                objectName: "imageState"
                width: Math.min(implicitWidth, parent.width)
                visible: !picture.hasImage
                text: picture.isFinal ? "图片文件不可用" : "图片加载中"
                symbol: picture.isFinal ? "photo.badge.exclamationmark" : "photo"
                pointSize: 13
                font: ControlStyle.systemFont(12, "medium")
                color: Theme.textMuted
            }
        }
    }

    Component {
        id: filePreview

        FileRecordPreview {
            recordId: root.card.id ?? ""
            paths: root.card.filePaths ?? []
            summary: fileSummary.summary
            onShownChanged: root.shownChanged()
        }
    }

    RowLayout {
        id: footer
        x: 12
        y: root.height - 10 - height
        width: root.width - 24
        spacing: Units.spacingS

        SourceApplicationBadge {
            objectName: "sourceBadge"
            sourceName: root.card.sourceName ?? ""
            identity: root.card.sourceIdentity ?? ""
            color: root.secondaryColor
            font: ControlStyle.systemFont(10, "medium")
            availableWidth: footer.width - countText.implicitWidth - 2 * footer.spacing - 4
            onShownChanged: root.shownChanged()
        }

        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 4
        }

        Text {
            id: countText
            objectName: "countText"
            text: root.card.countText ?? ""
            font: ControlStyle.systemFont(10, "medium")
            color: root.secondaryColor
            maximumLineCount: 1
        }
    }
}
