import QtQuick
import Tavrilune.Design

// A square picture tile: the background, the preview fitted with a 6-point inset
// ("fit") or filling the tile without smoothing ("fill", for QR codes); the missing
// symbol once loading ended without a picture, a spinner before. Clipped to the card
// shape, outlined, and given a 2-point accent stroke while selected. Only the card
// shape takes clicks.
Item {
    id: root

    property string path
    property string missingIcon: "photo"
    property string fit: "fit"
    property color background: Theme.bgHighlight
    property bool isSelected: false

    containmentMask: shape

    // The hover look goes around the whole tile: its fill behind the background, its
    // outline over the picture.
    CompactHover {
        anchors.fill: parent
        cornerRadius: 8

        ChromeShape {
            id: shape
            objectName: "tileBackground"
            anchors.fill: parent
            role: "card"
            corner: 8
            fillColor: root.background
        }

        AsyncImagePreview {
            id: preview
            objectName: "tilePreview"
            anchors.fill: parent
            anchors.margins: root.fit === "fit" ? 6 : 0
            path: root.path
            maxPixelSize: 256
            active: true
            fillMode: root.fit === "fit" ? AsyncImagePreview.Fit : AsyncImagePreview.Fill
            smooth: root.fit === "fit"
            clipRole: "card"
            clipCorner: 8
            clipRect: Qt.rect(-anchors.margins, -anchors.margins, root.width, root.height)
        }

        SymbolImage {
            objectName: "tileMissing"
            anchors.centerIn: parent
            width: 22
            height: 22
            visible: !preview.hasImage && preview.isFinal
            name: root.missingIcon
            pointSize: 22
            color: Theme.textDim
        }

        DropdownSpinner {
            objectName: "tileLoading"
            anchors.centerIn: parent
            visible: !preview.hasImage && !preview.isFinal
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
            objectName: "tileSelection"
            anchors.fill: parent
            visible: root.isSelected
            role: "card"
            corner: 8
            fillColor: "transparent"
            strokeColor: Theme.accent
            strokeWidth: 2
        }
    }
}
