import QtQuick
import Tavrilune.Design

// The store's refusal or failure, above every page while it stands.
Item {
    id: root

    property string message

    implicitHeight: text.implicitHeight + 18

    Accessible.role: Accessible.AlertMessage
    Accessible.name: message

    ChromeShape {
        anchors.fill: parent
        role: "control"
        corner: 8
        fillColor: Theme.opacity(Theme.warning, 0.12)
    }

    SymbolImage {
        id: glyph
        x: 12
        y: 9 + Math.max(0, (metrics.height - height) / 2)
        width: 13
        height: 13
        name: "exclamationmark.triangle.fill"
        pointSize: 13
        color: Theme.warning
    }

    Text {
        id: text
        objectName: "bannerText"
        x: glyph.x + glyph.width + 6
        y: 9
        width: root.width - x - 12
        text: root.message
        font: ControlStyle.systemFont(12, "medium")
        color: Theme.warning
        wrapMode: Text.Wrap
    }

    FontMetrics {
        id: metrics
        font: text.font
    }
}
