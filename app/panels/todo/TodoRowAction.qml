import QtQuick
import QtQuick.Controls as Controls
import Tavrilune.Design

// An action button of a todo row: a bare 12-point icon whose help text is its tooltip
// and accessible name.
IconButton {
    property string helpText

    iconPointSize: 12
    focusPolicy: Qt.NoFocus
    Accessible.name: helpText
    Controls.ToolTip.text: helpText
    Controls.ToolTip.visible: hovered
    Controls.ToolTip.delay: 600
}
