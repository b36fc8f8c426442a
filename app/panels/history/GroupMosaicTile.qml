// Components here reach outer ids; binding them to this file (ComponentBehavior: Bound)
// would make Qt 6.4's Loader refuse to build them, so the lint allows the access.
// qmllint disable unqualified
import QtQuick
import Tavrilune.Design

// One member of a folder card's mosaic in miniature, by kind, on a small tile of the
// theme's card shape.
Item {
    id: root

    // The member's tile value (HistoryCardValues: kind, preview, linkHost, imagePath,
    // fileName).
    property var record: ({})
    // The picture, unless already decoded, waits while set.
    property bool deferImageLoads: false
    // The member's picture came, or changed.
    signal shownChanged()

    ChromeShape {
        anchors.fill: parent
        role: "card"
        corner: 5
        fillColor: Theme.bgHighlight
    }

    Loader {
        anchors.fill: parent
        sourceComponent: root.record.kind === "link" ? linkTile
                       : root.record.kind === "image" ? imageTile
                       : root.record.kind === "file" ? fileTile : textTile
    }

    Component {
        id: textTile

        Item {
            Text {
                objectName: "tileText"
                x: 4
                y: 4
                width: parent.width - 8
                height: parent.height - 8
                text: root.record.preview ?? ""
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                font: ControlStyle.systemFont(9)
                color: Theme.textPrimary
            }
        }
    }

    Component {
        id: linkTile

        Item {
            Column {
                x: 4
                width: parent.width - 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: Units.spacingXXS

                SymbolImage {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "globe"
                    pointSize: 10
                    color: Theme.accentSecondary
                }

                Text {
                    objectName: "tileText"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: root.record.linkHost ? root.record.linkHost : (root.record.preview ?? "")
                    font: ControlStyle.systemFont(9, "medium")
                    color: Theme.textMuted
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }
        }
    }

    Component {
        id: imageTile

        Item {
            AsyncImagePreview {
                id: picture
                anchors.fill: parent
                path: root.record.imagePath ?? ""
                maxPixelSize: 160
                active: true
                deferLoading: root.deferImageLoads
                fillMode: AsyncImagePreview.Fill
                clipRole: "card"
                clipCorner: 5
                onResultChanged: root.shownChanged()
            }

            SymbolImage {
                anchors.centerIn: parent
                visible: !picture.hasImage
                name: "photo"
                pointSize: 12
                color: Theme.textDim
            }
        }
    }

    Component {
        id: fileTile

        Item {
            Column {
                x: 4
                width: parent.width - 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: Units.spacingXXS

                SymbolImage {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "doc"
                    pointSize: 11
                    color: Theme.textDim
                }

                Text {
                    objectName: "tileText"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: root.record.fileName ?? ""
                    font: ControlStyle.systemFont(9, "medium")
                    color: Theme.textMuted
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }
        }
    }
}
