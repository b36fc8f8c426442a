import QtQuick
import Tavrilune.Design

// A note under a settings group, as many lines as it needs.
Text {
    id: root

    font: ControlStyle.kitFootnoteFont
    color: Theme.textMuted
    wrapMode: Text.Wrap
    leftPadding: 4
    rightPadding: 4
    lineHeightMode: Text.FixedHeight
    lineHeight: Math.ceil(metrics.lineSpacing + 2)

    FontMetrics {
        id: metrics
        font: root.font
    }
}
