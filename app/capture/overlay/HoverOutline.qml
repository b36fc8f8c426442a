import QtQuick
import Tavrilune.Design

// The accent outline, drawn inside its frame, of the element or window under the
// pointer while nothing is chosen yet.
Rectangle {
    color: "transparent"
    border.width: 2
    border.color: Theme.accent
}
