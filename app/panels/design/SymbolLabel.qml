import QtQuick
import Tavrilune.Design

// A title with a symbol before it; the symbol takes the title's colour.
Row {
    id: root

    property string text
    property string symbol
    property real pointSize: 13
    property color color: Theme.textPrimary
    property font font: Theme.labelFont

    spacing: 6

    SymbolImage {
        anchors.verticalCenter: parent.verticalCenter
        width: root.pointSize
        height: root.pointSize
        name: root.symbol
        pointSize: root.pointSize
        color: root.color
    }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        color: root.color
        font: root.font
    }
}
