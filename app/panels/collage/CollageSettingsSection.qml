import QtQuick
import Tavrilune.Design
import Tavrilune.Collage

// A titled part of the collage inspector: the title with an accessory at the far end of
// its line, the content below.
Column {
    id: root

    property string title
    // Items shown at the end of the title line.
    property alias accessory: accessoryHolder.data
    default property alias content: contentHolder.data

    spacing: Units.spacingL

    Item {
        width: root.width
        height: Math.max(titleText.implicitHeight, accessoryHolder.childrenRect.height)

        Text {
            id: titleText
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            font: Theme.labelFont
            color: Theme.textPrimary
        }

        Item {
            id: accessoryHolder
            objectName: "sectionAccessory"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: childrenRect.height
        }
    }

    Column {
        id: contentHolder
        width: root.width
        spacing: Units.spacingL
    }
}
