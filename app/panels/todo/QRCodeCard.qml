import QtQuick
import QtQuick.Layouts
import Tavrilune.Design

// One QR code: its picture, the content it encodes (two lines at most, selectable), when
// it was made, and its four actions. The card decides nothing: it reports clicks.
CardSurface {
    id: card

    required property string codeID
    required property string codeText
    required property string imagePath
    required property string createdText
    required property string accessibleName

    signal copyRequested()
    signal exportRequested()
    signal revealRequested()
    signal deleteRequested()

    implicitHeight: column.implicitHeight + 24

    Accessible.role: Accessible.Grouping
    Accessible.name: accessibleName

    Column {
        id: column
        x: 12
        y: 12
        width: card.width - 24
        spacing: Units.spacingXL

        QRCodeImage {
            objectName: "qrImage"
            width: parent.width
            height: 188
            path: card.imagePath
        }

        Column {
            width: parent.width
            spacing: 3

            FontMetrics {
                id: contentMetrics
                font: contentText.font
            }

            TextEdit {
                id: contentText
                objectName: "qrContent"
                width: parent.width
                height: Math.min(implicitHeight, Math.ceil(contentMetrics.lineSpacing * 2))
                clip: true
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                text: card.codeText
                font: ControlStyle.systemFont(11, "medium")
                color: Theme.textPrimary
                selectionColor: Theme.opacity(Theme.accent, 0.3)
                selectedTextColor: Theme.textPrimary
            }

            Text {
                objectName: "qrCreated"
                width: parent.width
                text: card.createdText
                font: ControlStyle.systemFont(10, "medium")
                color: Theme.textMuted
                elide: Text.ElideRight
            }
        }

        RowLayout {
            width: parent.width
            spacing: Units.spacingXS

            PanelToolbarIconButton {
                objectName: "qrCopy"
                compactToolbar: true
                systemName: "doc.on.doc"
                helpText: "复制二维码图片"
                focusPolicy: Qt.NoFocus
                onClicked: card.copyRequested()
            }
            PanelToolbarIconButton {
                objectName: "qrExport"
                compactToolbar: true
                systemName: "square.and.arrow.down"
                helpText: "另存为 PNG"
                focusPolicy: Qt.NoFocus
                onClicked: card.exportRequested()
            }
            PanelToolbarIconButton {
                objectName: "qrReveal"
                compactToolbar: true
                systemName: "folder"
                helpText: "在文件管理器中显示"
                focusPolicy: Qt.NoFocus
                onClicked: card.revealRequested()
            }
            Item { Layout.fillWidth: true }
            PanelToolbarIconButton {
                objectName: "qrDelete"
                compactToolbar: true
                systemName: "trash"
                helpText: "删除二维码"
                foreground: Theme.danger
                focusPolicy: Qt.NoFocus
                onClicked: card.deleteRequested()
            }
        }
    }
}
