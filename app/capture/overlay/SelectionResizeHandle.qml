import QtQuick
import Tavrilune.Design

// One resize handle: a white dot ringed in the accent, filled with it and grown while
// the pointer is on it.
Rectangle {
    property bool active: false

    radius: width / 2
    color: active ? Theme.accent : "white"
    border.width: 1.5
    border.color: Theme.accent
}
