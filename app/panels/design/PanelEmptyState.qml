import QtQuick
import Tavrilune.Design

// What an empty list shows: an icon, a title and a detail that wraps onto as many
// lines as it needs, on a card at least `minHeight` high.
CardSurface {
    id: root

    property string systemName
    property string title
    property string detail
    property real minHeight: 160

    implicitWidth: 320
    implicitHeight: Math.max(minHeight, column.implicitHeight + 28)

    Column {
        id: column
        objectName: "emptyStateContent"
        anchors.centerIn: parent
        width: parent.width - 28
        spacing: Units.spacingL

        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            systemName: root.systemName
            size: "xl"
            style: "badge"
            badgeColor: Theme.accent
        }

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.title
            font: Theme.sectionTitleFont
            color: Theme.textPrimary
            wrapMode: Text.Wrap
        }

        Text {
            objectName: "emptyStateDetail"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.detail
            font: ControlStyle.kitFootnoteFont
            color: Theme.textMuted
            wrapMode: Text.Wrap
        }
    }
}
