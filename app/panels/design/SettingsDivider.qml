import QtQuick
import Tavrilune.Design

// The line between two settings rows; it starts where the row text starts.
Item {
    width: parent ? parent.width : 0
    implicitHeight: 1

    Rectangle {
        x: 14
        width: parent.width - 14
        height: Units.dividerThickness
        color: Theme.borderSubtle
    }
}
