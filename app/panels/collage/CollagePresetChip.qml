import QtQuick
import Tavrilune.Design
import Tavrilune.Collage

// A style preset of the inspector: its miniature and title, marked while the collage's
// style is the preset's.
CollagePressButton {
    id: control

    // {id, title, style}.
    property var preset
    property bool isSelected: false

    readonly property bool pixelChrome: Theme.buttonChrome === "pixel"

    padding: 5
    implicitWidth: 64
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    Accessible.name: preset ? preset.title : ""
    Accessible.selected: isSelected
    AppToolTip.text: preset ? "套用「" + preset.title + "」风格" : ""
    AppToolTip.visible: hovered
    AppToolTip.delay: 600

    contentItem: Column {
        spacing: 5

        CollagePresetPreview {
            objectName: "presetPreview"
            width: parent.width
            height: 34
            style: control.preset ? control.preset.style : ({})
            accentColor: Theme.accent
            outlineColor: Theme.border
        }

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: control.preset ? control.preset.title : ""
            font: ControlStyle.systemFont(10, control.isSelected ? "semibold" : "medium")
            color: control.isSelected ? Theme.textPrimary : Theme.textMuted
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }

    background: Item {
        ChromeShape {
            anchors.fill: parent
            role: "control"
            corner: 8
            fillColor: control.isSelected ? (control.pixelChrome ? Theme.bgHighlight : Theme.opacity(Theme.accent, 0.14))
                                          : (control.hovered ? Theme.bgHighlight : "transparent")
        }

        ChromeBorder {
            anchors.fill: parent
            anchors.margins: -bleed
            role: "control"
            corner: 8
            lineWidth: 1
            color: control.isSelected ? Theme.opacity(Theme.accent, 0.6) : Theme.borderSubtle
            calibrationColor: Theme.accentSecondary
        }
    }
}
