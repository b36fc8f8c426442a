import QtQuick
import QtQuick.Templates as T
import Tavrilune.Design
import Tavrilune.Collage

// The press look every button of the collage panel shares: a little smaller and a
// little fainter while held. The buttons never take the keyboard, so the space bar
// stays the canvas's.
T.AbstractButton {
    id: control

    // The opacity while not held; the press fades from it.
    property real restingOpacity: 1

    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    padding: 0
    scale: down ? 0.97 : 1
    opacity: down ? restingOpacity * 0.85 : restingOpacity
}
