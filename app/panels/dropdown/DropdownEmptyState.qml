import QtQuick
import Tavrilune.Design

// The placeholder of an empty list: the symbol in a subtle large container over one
// line in the dropdown's small font, centred in the space it is given.
Item {
    id: root

    property string systemName
    property string text

    Column {
        anchors.centerIn: parent
        width: parent.width - 16
        spacing: Units.spacingM

        AppIcon {
            objectName: "emptyStateIcon"
            anchors.horizontalCenter: parent.horizontalCenter
            systemName: root.systemName
            size: "lg"
            style: "subtleContainer"
            foregroundColor: Theme.textDim
        }

        Text {
            objectName: "emptyStateText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.text
            color: Theme.textMuted
            font: ControlStyle.kitFootnoteFont
        }
    }
}
