import QtQuick
import QtQuick.Layouts
import Tavrilune.Design

// The header line of a settings group, with an optional accessory at its right end.
RowLayout {
    id: root

    property string title
    default property alias accessory: accessoryArea.data

    spacing: Units.spacingM

    Text {
        Layout.leftMargin: 4
        Layout.alignment: Qt.AlignVCenter
        text: root.title
        font: Theme.labelFont
        color: Theme.textSecondary
    }

    Item {
        Layout.fillWidth: true
        Layout.minimumWidth: 8
    }

    Item {
        id: accessoryArea
        Layout.rightMargin: 4
        Layout.alignment: Qt.AlignVCenter
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
    }
}
