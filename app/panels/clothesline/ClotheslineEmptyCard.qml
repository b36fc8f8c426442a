import QtQuick
import Tavrilune.Design
import Tavrilune.History

// The card an empty rail hangs: the filter's empty state, slightly askew.
ClotheslineHangingCard {
    id: root

    property string symbol
    property string title
    property string detail

    angle: -1.2

    Column {
        anchors.centerIn: parent
        width: parent.width
        spacing: Units.spacingM

        SymbolImage {
            anchors.horizontalCenter: parent.horizontalCenter
            name: root.symbol
            pointSize: 13
            color: Theme.textMuted
        }

        Text {
            objectName: "emptyTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.title
            font: ControlStyle.systemFont(13, "semibold")
            color: Theme.textPrimary
        }

        Text {
            objectName: "emptyDetail"
            x: 14
            width: parent.width - 28
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.detail
            font: ControlStyle.systemFont(11, "regular")
            color: Theme.textMuted
        }
    }
}
