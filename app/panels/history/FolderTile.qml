// Components here reach outer ids; binding them to this file (ComponentBehavior: Bound)
// would make Qt 6.4's Loader refuse to build them, so the lint allows the access.
// qmllint disable unqualified
import QtQuick
import QtQuick.Layouts
import Tavrilune.Design

// One member record in a folder's popover: a 108 × 112 tile with a preview by kind over
// a footer of kind symbol, age and favourite star. A colour record fills the tile with
// its colour; the selected tile is outlined in the accent. Display only: the popover
// lays its mouse surface over it.
Item {
    id: root

    // The member record's card value (HistoryCardValues).
    property var record: ({})
    property bool isSelected: false

    readonly property bool isColor: record.isColor === true
    readonly property string chrome: Theme.buttonChrome
    readonly property color secondaryColor: isColor ? record.mutedInkColor : Theme.textMuted
    readonly property color kindColor: isColor ? record.mutedInkColor
                                     : record.kind === "link" ? Theme.kindLink
                                     : record.kind === "image" ? Theme.kindImage
                                     : record.kind === "file" ? Theme.accentSecondary : Theme.kindText

    implicitWidth: 108
    implicitHeight: 112
    width: 108
    height: 112

    ChromeShadow {
        objectName: "tileShadow"
        anchors.fill: parent
        anchors.margins: -extent
        role: "card"
        color: root.chrome === "pixel"
               ? Theme.border
               : Theme.opacity("black", root.isSelected ? Theme.cardShadowSelectedOpacity : Theme.cardShadowNormalOpacity)
        radius: root.chrome === "pixel" ? 0 : (root.isSelected ? 5 : 2)
        offsetX: root.chrome === "pixel" ? 2 : 0
        offsetY: root.chrome === "pixel" ? 2 : 1
    }

    ChromeShape {
        objectName: "tileFill"
        anchors.fill: parent
        role: "card"
        fillColor: root.isColor ? root.record.fillColor : Theme.bgElevated
    }

    // The preview area: its rectangle cuts the bottom off, the tile's own shape the top
    // corners of whatever fills it.
    Item {
        id: previewArea
        width: 108
        height: 80
        clip: true

        Loader {
            anchors.fill: parent
            sourceComponent: root.record.kind === "link" ? linkPreview
                           : root.record.kind === "image" ? imagePreview
                           : root.record.kind === "file" ? filePreview : textPreview
        }
    }

    Component {
        id: textPreview

        Item {
            Text {
                objectName: "tileText"
                x: 7
                y: 7
                width: parent.width - 14
                text: root.record.preview ?? ""
                wrapMode: Text.Wrap
                maximumLineCount: 5
                elide: Text.ElideRight
                font: root.isColor ? ControlStyle.monospacedFont(10, "semibold") : ControlStyle.systemFont(10)
                color: root.isColor ? root.record.inkColor : Theme.textPrimary
            }
        }
    }

    Component {
        id: linkPreview

        Item {
            Column {
                x: 7
                y: 7
                width: parent.width - 14
                spacing: 3

                SymbolLabel {
                    width: Math.min(implicitWidth, parent.width)
                    visible: text !== ""
                    text: root.record.linkHost ?? ""
                    symbol: "globe"
                    pointSize: 13
                    spacing: Units.spacingXS
                    font: ControlStyle.systemFont(9, "semibold")
                    color: Theme.accentSecondary
                }

                Text {
                    objectName: "tileText"
                    width: parent.width
                    text: root.record.preview ?? ""
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    font: ControlStyle.systemFont(10)
                    color: Theme.textPrimary
                }
            }
        }
    }

    Component {
        id: imagePreview

        Item {
            ChromeShape {
                width: root.width
                height: root.height
                visible: !picture.hasImage
                role: "card"
                fillColor: Theme.bgHighlight
            }

            AsyncImagePreview {
                id: picture
                objectName: "tilePicture"
                anchors.fill: parent
                path: root.record.imagePath ?? ""
                maxPixelSize: 220
                active: true
                fillMode: AsyncImagePreview.Fill
                clipRole: "card"
                clipRect: Qt.rect(0, 0, root.width, root.height)
            }

            SymbolImage {
                anchors.centerIn: parent
                visible: !picture.hasImage
                name: picture.isFinal ? "photo.badge.exclamationmark" : "photo"
                pointSize: 16
                color: Theme.textDim
            }
        }
    }

    Component {
        id: filePreview

        Item {
            Column {
                x: 6
                width: parent.width - 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: Units.spacingXS

                SymbolImage {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "doc"
                    pointSize: 18
                    color: Theme.textDim
                }

                Text {
                    objectName: "tileText"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: root.record.fileName ?? ""
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font: ControlStyle.systemFont(9, "medium")
                    color: Theme.textMuted
                }
            }
        }
    }

    RowLayout {
        objectName: "tileFooter"
        x: 7
        y: 80
        width: root.width - 14
        height: 32
        spacing: Units.spacingXS

        SymbolImage {
            Layout.preferredWidth: 9
            Layout.preferredHeight: 9
            name: root.record.kind === "link" ? "link" : root.record.kind === "image" ? "photo"
                : root.record.kind === "file" ? "doc" : "text.alignleft"
            pointSize: 9
            color: root.kindColor
        }

        Text {
            objectName: "age"
            Layout.preferredWidth: implicitWidth
            Layout.minimumWidth: 0
            text: root.record.ageText ?? ""
            font: ControlStyle.systemFont(9, "medium")
            color: root.secondaryColor
            maximumLineCount: 1
            elide: Text.ElideRight
        }

        Item {
            Layout.fillWidth: true
        }

        SymbolImage {
            objectName: "favoriteStar"
            Layout.preferredWidth: 8
            Layout.preferredHeight: 8
            visible: root.record.isFavorite === true
            name: "star.fill"
            pointSize: 8
            color: root.isColor ? root.record.mutedInkColor : Theme.warning
        }
    }

    ChromeShape {
        objectName: "tileOutline"
        anchors.fill: parent
        role: "card"
        strokeColor: root.isSelected ? Theme.accent : Theme.border
        strokeWidth: root.isSelected ? (root.chrome === "pixel" || root.chrome === "brutal" ? 2 : 1.5) : 1
    }
}
