import QtQuick
import QtQuick.Layouts
import Tavrilune.Design

// The inside of a QR code's card: "二维码" and its age, the code's picture sharp on
// white, and its content as a one-line caption.
Item {
    id: root

    // The QR code's card value (HistoryCardValues).
    property var card: ({})
    // The code's picture, unless already decoded, waits while set.
    property bool deferImageLoads: false
    // What the card shows changed after it was first drawn: a new card value or the
    // code's picture.
    signal shownChanged()

    onCardChanged: shownChanged()

    RowLayout {
        id: header
        x: 12
        y: 10
        width: root.width - 24
        spacing: Units.spacingM

        Text {
            Layout.minimumWidth: implicitWidth
            text: "二维码"
            font: ControlStyle.systemFont(12, "semibold")
            color: Theme.qrTint
        }

        Text {
            objectName: "age"
            Layout.preferredWidth: implicitWidth
            Layout.minimumWidth: 0
            text: root.card.ageText ?? ""
            font: ControlStyle.systemFont(10, "medium")
            color: Theme.textMuted
            maximumLineCount: 1
            elide: Text.ElideRight
        }

        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 4
        }

        AppIcon {
            systemName: "qrcode"
            size: "xs"
            style: "plain"
            foregroundColor: Theme.textDim
        }
    }

    Item {
        id: imageArea
        x: 12
        y: header.y + header.height + 6
        width: root.width - 24
        height: Math.max(0, caption.y - 8 - y)

        // Codes are square: the white backing is the fitted picture and its margin.
        Rectangle {
            id: backing
            objectName: "qrBacking"
            anchors.centerIn: parent
            width: Math.min(parent.width, parent.height)
            height: width
            visible: code.hasImage
            radius: 6
            color: "white"
        }

        AsyncImagePreview {
            id: code
            objectName: "qrImage"
            anchors.fill: backing
            anchors.margins: 6
            path: root.card.imagePath ?? ""
            maxPixelSize: 256
            active: true
            deferLoading: root.deferImageLoads
            smooth: false
            onResultChanged: root.shownChanged()
        }

        SymbolLabel {
            objectName: "qrState"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width)
            visible: !code.hasImage
            text: code.isFinal ? "二维码图片不可用" : "二维码加载中"
            symbol: code.isFinal ? "exclamationmark.triangle" : "qrcode"
            pointSize: 13
            font: ControlStyle.systemFont(11, "medium")
            color: Theme.textMuted
        }
    }

    Text {
        id: caption
        objectName: "qrCaption"
        x: 12
        y: root.height - 10 - height
        width: root.width - 24
        text: root.card.content ?? ""
        font: ControlStyle.systemFont(10, "medium")
        color: Theme.textMuted
        maximumLineCount: 1
        elide: Text.ElideMiddle
    }
}
