import QtQuick
import Tavrilune.Design
import Tavrilune.Capture

// An option chip with a compact slider: the icon, the title, the value text when there
// is one, and the slider. The slider shows `value` and reports every position through
// `moved`; the owner writes it and binds `value` to what it keeps.
ScreenshotOptionChip {
    id: chip

    property string icon
    property string title
    property string valueText
    property real value
    property real from: 0
    property real to: 1
    property real sliderWidth: 56
    signal moved(real value)

    ScreenshotChipIcon {
        icon: chip.icon
        title: chip.title
        anchors.verticalCenter: parent.verticalCenter
    }
    ScreenshotChipLabel {
        text: chip.title
    }
    Text {
        objectName: "valueText"
        visible: chip.valueText !== ""
        width: 11
        horizontalAlignment: Text.AlignRight
        anchors.verticalCenter: parent.verticalCenter
        text: chip.valueText
        font: ScreenshotToolbarChrome.font(8, "semibold", true)
        color: Theme.accent
    }
    ScreenshotCompactSlider {
        objectName: "slider"
        width: chip.sliderWidth
        anchors.verticalCenter: parent.verticalCenter
        value: chip.value
        from: chip.from
        to: chip.to
        onMoved: (value) => chip.moved(value)
    }
}
