import QtQuick
import Tavrilune.Design

// A read-only chip with an optional leading symbol.
Item {
    id: root

    property string text
    property string systemImage
    property bool compactToolbar: false

    implicitWidth: content.implicitWidth + 20
    implicitHeight: compactToolbar ? 24 : 28

    ChromeShape {
        anchors.fill: parent
        role: "capsule"
        fillColor: Theme.bgHighlight
    }

    Row {
        id: content
        anchors.verticalCenter: parent.verticalCenter
        x: 10
        spacing: Units.spacingS

        AppIcon {
            objectName: "chipIcon"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.systemImage !== ""
            systemName: root.systemImage
            size: "xs"
            style: "plain"
            foregroundColor: Theme.textSecondary
        }

        Text {
            objectName: "chipText"
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            font: Theme.labelFont
            color: Theme.textSecondary
            maximumLineCount: 1
        }
    }

    ChromeBorder {
        anchors.fill: parent
        anchors.margins: -bleed
        role: "capsule"
        lineWidth: 1
        color: Theme.border
        calibrationColor: Theme.accent
    }
}
