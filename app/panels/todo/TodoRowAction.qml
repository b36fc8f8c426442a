import QtQuick
import Tavrilune.Design

// An action button of a todo row: a bare 12-point icon whose help text is its tooltip
// and accessible name.
IconButton {
    property string helpText

    iconPointSize: 12
    focusPolicy: Qt.NoFocus
    Accessible.name: helpText
    AppToolTip.text: helpText
    AppToolTip.visible: hovered
    AppToolTip.delay: 600
}
