import QtQuick
import Tavrilune.Design
import Tavrilune.Collage

// The rule between groups of bar buttons.
Item {
    implicitWidth: 7
    implicitHeight: 14

    Rectangle {
        x: 3
        width: 1
        height: parent.height
        color: Theme.border
    }
}
