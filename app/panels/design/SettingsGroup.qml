import QtQuick
import Tavrilune.Design

// A card of settings rows, with an optional header line above it and an optional
// footnote below. An empty title still draws its (empty) header line; an empty
// footer draws nothing.
Column {
    id: root

    // A string, or undefined for no header.
    property var title: undefined
    property string footer
    default property alias content: rows.data

    readonly property bool pixelChrome: Theme.buttonChrome === "pixel"

    spacing: 7

    SettingsGroupHeader {
        objectName: "groupHeader"
        width: parent.width
        visible: root.title !== undefined && root.title !== null
        title: visible ? String(root.title) : ""
    }

    Item {
        id: card
        objectName: "groupCard"
        width: parent.width
        height: rows.implicitHeight

        ChromeShadow {
            anchors.fill: parent
            anchors.margins: -extent
            role: "card"
            // A surface casts a shadow as strong as it is opaque.
            color: root.pixelChrome ? Theme.border
                                    : Theme.opacity("black", Theme.cardShadowNormalOpacity * Theme.bgElevated.a)
            radius: root.pixelChrome ? 0 : 6
            offsetX: root.pixelChrome ? 3 : 0
            offsetY: root.pixelChrome ? 3 : 1
        }

        ChromeShape {
            anchors.fill: parent
            role: "card"
            fillColor: Theme.bgElevated
        }

        Column {
            id: rows
            width: parent.width
            spacing: 0
        }

        ChromeBorder {
            anchors.fill: parent
            anchors.margins: -bleed
            role: "card"
            lineWidth: 1
            color: Theme.borderSubtle
            calibrationColor: Theme.accent
        }
    }

    SettingsFootnote {
        objectName: "groupFootnote"
        width: parent.width
        visible: root.footer !== ""
        text: root.footer
    }
}
