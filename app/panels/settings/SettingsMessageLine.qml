import QtQuick
import Tavrilune.Design

// An outcome line under a settings block: a symbol and the message in one colour,
// wrapping onto as many lines as it needs.
Item {
    id: root

    property string text
    property string symbol: "exclamationmark.triangle.fill"
    property color color: Theme.warning
    property font font: ControlStyle.systemFont(12, "medium")

    implicitWidth: glyph.width + 6 + label.implicitWidth
    implicitHeight: Math.max(glyph.height, label.implicitHeight)

    Accessible.role: Accessible.StaticText
    Accessible.name: text

    SymbolImage {
        id: glyph
        objectName: "messageSymbol"
        y: Math.max(0, (metrics.height - height) / 2)
        width: 13
        height: 13
        name: root.symbol
        pointSize: 13
        color: root.color
    }

    Text {
        id: label
        objectName: "messageText"
        x: glyph.width + 6
        width: Math.max(0, root.width - x)
        text: root.text
        font: root.font
        color: root.color
        wrapMode: Text.Wrap
    }

    FontMetrics {
        id: metrics
        font: label.font
    }
}
