pragma ComponentBehavior: Bound

import QtQuick
import Tavrilune.Design

// The colours of the folders that hold a record: the first three as 6-point dots, each
// ringed in bgElevated; two folders of one colour give two dots. Nothing when the record
// is in no folder.
Row {
    id: root

    property var colors: []
    readonly property var shown: (root.colors || []).slice(0, 3)

    spacing: 3
    visible: shown.length > 0
    Accessible.ignored: true

    Repeater {
        model: root.shown.length

        Rectangle {
            required property int index
            width: 6
            height: 6
            radius: 3
            color: root.shown[index]
            border.width: 1
            border.color: Theme.bgElevated
        }
    }

    HoverHandler {
        id: hover
    }

    AppToolTip.visible: hover.hovered && root.visible
    AppToolTip.text: "在收藏夹里"
}
