import QtQuick
import Tavrilune.Design

// An action button with a symbol before its title.
CapsuleButton {
    id: control

    property string symbol

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight

        SymbolLabel {
            id: label
            anchors.centerIn: parent
            text: control.text
            symbol: control.symbol
            pointSize: 13
            font: control.font
            color: control.isProminent ? Theme.accentForeground : Theme.textPrimary
        }
    }
}
