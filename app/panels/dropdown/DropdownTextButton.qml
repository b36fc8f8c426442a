import QtQuick
import QtQuick.Templates as T
import Tavrilune.Design

// A plain borderless button with a text label in accent, dimmed while disabled.
T.Button {
    id: control

    hoverEnabled: true
    // A click leaves the keyboard where it was, normally in the search field.
    focusPolicy: Qt.TabFocus
    padding: 2
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    opacity: enabled ? (down ? 0.7 : 1) : 0.42

    contentItem: Text {
        text: control.text
        font: control.font
        color: Theme.accent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
