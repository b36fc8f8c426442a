pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls as Controls
import Tavrilune.Design
import Tavrilune.Todo

// The QR code tab: a grid of cards, newest first, or the empty state, and the list's
// banner at the bottom. The grid is centred once its columns are as wide as a card
// may be.
Item {
    id: root

    required property QRCodeListModel list

    readonly property real padding: 16
    readonly property real spacing: 12
    readonly property int columns: list.gridColumnCount(width)
    readonly property real columnWidth: list.columnWidth(width)
    readonly property real gridWidth: columns * columnWidth + (columns - 1) * spacing
    // On whole points, so that the pictures fall on whole pixels.
    readonly property real gridX: Math.max(padding, Math.round((width - gridWidth) / 2))

    // A list built anew starts without a banner.
    Component.onCompleted: list.dismissFeedback()

    ChromeBackdrop {
        anchors.fill: parent
        level: "base"
    }

    // Measures the tallest card, two lines of content, for the grid's rows.
    QRCodeCard {
        id: tallest
        visible: false
        width: root.columnWidth
        codeID: ""
        codeText: "\n"
        imagePath: ""
        createdText: " "
        accessibleName: ""
    }

    GridView {
        id: grid
        objectName: "qrCodeGrid"
        anchors.fill: parent
        clip: true
        visible: count > 0
        model: root.list
        boundsBehavior: Flickable.StopAtBounds
        topMargin: root.padding
        bottomMargin: root.padding
        leftMargin: root.gridX
        // The last column's cell holds no spacing after it; the extra point keeps the
        // column count from rounding down.
        rightMargin: root.width - root.gridX - root.gridWidth - root.spacing - 1
        cellWidth: root.columnWidth + root.spacing
        cellHeight: Math.ceil(tallest.implicitHeight) + root.spacing
        Controls.ScrollBar.vertical: Controls.ScrollBar { policy: Controls.ScrollBar.AsNeeded }

        delegate: Item {
            id: cell
            required property string codeID
            required property string content
            required property string imagePath
            required property string createdText
            required property string accessibleName

            width: grid.cellWidth
            height: grid.cellHeight

            QRCodeCard {
                width: root.columnWidth
                height: implicitHeight
                codeID: cell.codeID
                codeText: cell.content
                imagePath: cell.imagePath
                createdText: cell.createdText
                accessibleName: cell.accessibleName
                onCopyRequested: root.list.copy(codeID)
                onExportRequested: root.list.exportCode(codeID)
                onRevealRequested: root.list.reveal(codeID)
                onDeleteRequested: root.list.deleteCode(codeID)
            }
        }
    }

    PanelEmptyState {
        objectName: "qrEmptyState"
        visible: grid.count === 0
        readonly property int span: Math.min(2, root.columns)
        x: root.gridX
        y: root.padding
        width: span * root.columnWidth + (span - 1) * root.spacing
        minHeight: 220
        systemName: "qrcode"
        title: "还没有二维码"
        detail: "从复制历史的转换区域生成后会显示在这里。"
    }

    FeedbackBannerOverlay {
        objectName: "qrFeedbackBanner"
        bannerState: root.list.banner
        onActionTriggered: root.list.undoDeletion()
        onDismissed: root.list.dismissFeedback()
    }
}
