import QtQuick
import Tavrilune.Design

// The frame of the kit's number fields: accent while focused, danger while invalid
// (invalid wins), without animation.
Item {
    id: root

    property bool isFocused: false
    property bool isInvalid: false
    property real leadingPadding: 10
    property real trailingPadding: 3
    default property alias content: contentRow.data
    property alias spacing: contentRow.spacing

    implicitWidth: contentRow.implicitWidth + leadingPadding + trailingPadding
    implicitHeight: 30

    ChromeShape {
        anchors.fill: parent
        role: "control"
        fillColor: Theme.bgHighlight
    }

    Row {
        id: contentRow
        x: root.leadingPadding
        anchors.verticalCenter: parent.verticalCenter
    }

    ChromeBorder {
        objectName: "fieldBorder"
        anchors.fill: parent
        anchors.margins: -bleed
        role: "control"
        lineWidth: 1
        color: root.isInvalid ? Theme.danger : root.isFocused ? Theme.opacity(Theme.accent, 0.6) : Theme.borderSubtle
        calibrationColor: Theme.accentSecondary
    }
}
