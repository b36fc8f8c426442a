import QtQuick
import QtQuick.Templates as T

// A button with no chrome of its own that dims while it is pressed.
T.AbstractButton {
    padding: 0
    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight
    opacity: down ? 0.82 : 1

    Accessible.role: Accessible.Button
}
