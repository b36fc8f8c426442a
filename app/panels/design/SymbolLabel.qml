import QtQuick
import Tavrilune.Design

// A title with a symbol before it; the symbol takes the title's colour. Without a
// symbol name only the title shows. Given a width below its own, the title elides.
Item {
    id: root

    property string text
    property string symbol
    property real pointSize: 13
    property color color: Theme.textPrimary
    property font font: Theme.labelFont
    property real spacing: 6
    property int elide: Text.ElideRight

    readonly property real symbolExtent: symbol !== "" ? pointSize + spacing : 0

    implicitWidth: symbolExtent + title.implicitWidth
    implicitHeight: Math.max(symbol !== "" ? pointSize : 0, title.implicitHeight)

    SymbolImage {
        anchors.verticalCenter: parent.verticalCenter
        width: root.pointSize
        height: root.pointSize
        visible: root.symbol !== ""
        name: root.symbol
        pointSize: root.pointSize
        color: root.color
    }

    Text {
        id: title
        x: root.symbolExtent
        width: Math.max(0, root.width - root.symbolExtent)
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        color: root.color
        font: root.font
        maximumLineCount: 1
        elide: root.elide
    }
}
