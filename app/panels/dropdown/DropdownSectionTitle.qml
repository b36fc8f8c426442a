import QtQuick
import Tavrilune.Design

// A heading of the favourites tab: its title and, when given, how many items follow.
Row {
    id: root

    property string title
    property int count: -1

    spacing: Units.spacingXS
    leftPadding: 2

    Text {
        objectName: "sectionTitle"
        text: root.title
        font: ControlStyle.systemFont(10, "semibold")
        color: Theme.textMuted
    }

    Text {
        objectName: "sectionCount"
        visible: root.count >= 0
        text: root.count
        font: ControlStyle.systemFont(10, "semibold")
        color: Theme.textDim
    }
}
