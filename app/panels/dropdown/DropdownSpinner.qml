import QtQuick
import Tavrilune.Design

// The dropdown's progress indicator: a turning arrow, 16 points small or 28 regular.
SymbolImage {
    id: root

    property bool small: true

    width: small ? 16 : 28
    height: width
    name: "arrow.clockwise"
    pointSize: width
    color: Theme.textMuted

    RotationAnimator on rotation {
        from: 0
        to: 360
        duration: 1000
        loops: Animation.Infinite
        running: root.visible && !Theme.reduceMotion
    }
}
