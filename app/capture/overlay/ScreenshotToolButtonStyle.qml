import QtQuick
import QtQuick.Templates as T
import Tavrilune.Design
import Tavrilune.Capture

// A toolbar or popover button, 28 points high (and wide when square), its label brought
// by the caller in `foreground`. It neither reads the enabled state nor hovers: callers
// that disable a button also dim it.
T.AbstractButton {
    id: control

    property bool isSelected: false
    property bool isSquare: false
    // The colour the label draws in.
    readonly property color foreground: isSelected ? Theme.accentForeground : ScreenshotToolbarChrome.label

    leftPadding: isSquare ? 0 : 8
    rightPadding: isSquare ? 0 : 8
    topPadding: 0
    bottomPadding: 0
    implicitHeight: 28
    implicitWidth: isSquare ? 28 : implicitContentWidth + leftPadding + rightPadding

    Accessible.role: Accessible.Button
    Accessible.selected: isSelected

    background: ScreenshotButtonBackground {
        selected: control.isSelected
        pressed: control.down
        toolButton: true
    }
}
