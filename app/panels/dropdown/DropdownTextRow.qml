import QtQuick
import Tavrilune.Design

// One record of the text tab on one line: the kind badge, the summary and the folder
// dots, the selection fill behind, the hover look over it and a hairline at the bottom.
Item {
    id: root

    required property string kind
    required property string previewLine
    required property var folderColors
    property bool isSelected: false

    readonly property var badge: ({
        text: { symbol: "text.alignleft", color: Theme.kindText },
        link: { symbol: "link", color: Theme.kindLink },
        image: { symbol: "photo", color: Theme.kindImage },
        file: { symbol: "doc", color: Theme.accentSecondary },
    })[kind] || { symbol: "text.alignleft", color: Theme.kindText }

    implicitWidth: 320
    implicitHeight: Math.max(icon.implicitHeight, label.implicitHeight) + 14

    Rectangle {
        objectName: "rowSelection"
        anchors.fill: parent
        color: !root.isSelected ? "transparent"
             : Theme.buttonChrome === "pixel" ? Theme.bgHighlight : Theme.opacity(Theme.accent, 0.14)
    }

    CompactHover {
        anchors.fill: parent
        cornerRadius: 7

        AppIcon {
            id: icon
            objectName: "kindBadge"
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            systemName: root.badge.symbol
            size: "xs"
            style: "badge"
            badgeColor: root.badge.color
        }

        Text {
            id: label
            objectName: "previewLine"
            anchors.left: icon.right
            anchors.leftMargin: 8
            anchors.right: dots.visible ? dots.left : parent.right
            anchors.rightMargin: dots.visible ? 8 : 10
            anchors.verticalCenter: parent.verticalCenter
            text: root.previewLine
            font: Theme.labelFont
            color: Theme.textPrimary
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
        }

        FolderDots {
            id: dots
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            colors: root.folderColors
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: Units.dividerThickness
        color: Theme.opacity(Theme.border, 0.6)
    }
}
