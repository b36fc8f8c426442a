import QtQuick
import Tavrilune.Design

// An icon-only toolbar button. Its help text is both tooltip and accessible name. A
// compact toolbar draws a smaller glyph in a smaller icon container; the button keeps
// the theme's toolbar icon size.
IconButton {
    id: control

    property string helpText
    // The glyph colour; unset draws it in textMuted.
    property var foreground: undefined
    property bool compactToolbar: false

    readonly property real iconContainerSize: Theme.toolbarIconSize - (compactToolbar ? 4 : 0)

    iconPointSize: compactToolbar ? 13 : 14
    iconColor: foreground !== undefined ? foreground : Theme.textMuted

    contentItem: Item {
        AppIcon {
            objectName: "toolbarIcon"
            anchors.centerIn: parent
            systemName: control.systemName
            style: "plain"
            size: ({pointSize: control.iconPointSize, containerSize: control.iconContainerSize, corner: Theme.controlCorner})
            foregroundColor: control.iconColor
        }
    }

    AppToolTip.text: helpText
    AppToolTip.visible: hovered && helpText !== ""
    AppToolTip.delay: 600
    Accessible.name: helpText
}
