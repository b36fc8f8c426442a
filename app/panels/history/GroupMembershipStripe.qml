pragma ComponentBehavior: Bound

import QtQuick
import Tavrilune.Design
import Tavrilune.History

// Thin bars across the top of a record's card, one in each colour of the folders the
// record belongs to: at most three, sharing the width, then "+N" for the rest. Takes no
// height when the record is in no folder.
Item {
    id: root

    property var colorIndexes: []

    readonly property var stripe: HistoryCardStyle.stripe(colorIndexes ? colorIndexes : [])
    readonly property int barCount: stripe.bars.length
    readonly property real barsWidth: width - (overflow.visible ? overflow.implicitWidth + 2 : 0)
    readonly property real barWidth: barCount > 0 ? (barsWidth - 2 * (barCount - 1)) / barCount : 0

    visible: barCount > 0
    implicitHeight: visible ? 3 : 0
    height: implicitHeight

    Repeater {
        model: root.stripe.bars

        Rectangle {
            required property int index
            required property color modelData
            x: index * (root.barWidth + 2)
            width: root.barWidth
            height: 3
            radius: 1.5
            color: modelData
        }
    }

    Text {
        id: overflow
        objectName: "stripeOverflow"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        visible: text !== ""
        text: root.stripe.overflowText
        font: ControlStyle.systemFont(8, "bold")
        color: Theme.textMuted
    }
}
