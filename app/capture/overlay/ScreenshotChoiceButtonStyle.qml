import QtQuick
import QtQuick.Templates as T
import Tavrilune.Design
import Tavrilune.Capture

// A small text choice of an option row: 10-point semibold (monospaced under technical,
// pixel and brutal chrome), never truncated or wrapped, so the button grows with it.
T.AbstractButton {
    id: control

    property bool isSelected: false

    horizontalPadding: 8
    topPadding: 4
    bottomPadding: 4
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    font: ScreenshotToolbarChrome.font(10, "semibold", ScreenshotToolbarChrome.monospacedLabels)

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.selected: isSelected

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.isSelected ? Theme.accentForeground : ScreenshotToolbarChrome.secondaryLabel
        maximumLineCount: 1
        wrapMode: Text.NoWrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: ScreenshotButtonBackground {
        selected: control.isSelected
        pressed: control.down
    }
}
