import QtQuick
import Tavrilune.Design

// One settings row: a title, an optional detail that wraps between its clauses, and a
// trailing control.
// A row that is not enabled is only dimmed; its control stays operable unless the
// owner disables it too.
Item {
    id: root

    property string title
    property string detail
    property bool isEnabled: true
    default property alias trailing: trailingArea.data

    width: parent ? parent.width : implicitWidth
    implicitWidth: 28 + Math.max(titleText.implicitWidth, detailText.visible ? detailText.implicitWidth : 0)
                   + 16 + trailingArea.width
    implicitHeight: Math.max(46, Math.max(texts.implicitHeight, trailingArea.height) + 18)
    opacity: isEnabled ? 1 : 0.56

    Column {
        id: texts
        objectName: "rowTexts"
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, root.width - 28 - 16 - trailingArea.width)
        spacing: 3

        Text {
            id: titleText
            width: parent.width
            text: root.title
            font: ControlStyle.kitBodyFont
            color: Theme.textPrimary
            wrapMode: Text.Wrap
        }

        Text {
            id: detailText
            objectName: "rowDetail"
            width: parent.width
            visible: root.detail !== ""
            // Lines break between clauses, not inside a phrase.
            text: ControlStyle.keepingPhrases(root.detail, font, width)
            font: ControlStyle.kitFootnoteFont
            color: Theme.textMuted
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.ceil(detailMetrics.lineSpacing + 1.5)

            FontMetrics {
                id: detailMetrics
                font: detailText.font
            }
        }
    }

    Item {
        id: trailingArea
        objectName: "rowTrailing"
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
