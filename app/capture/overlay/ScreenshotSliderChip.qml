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
    readonly property alias pressed: slider.pressed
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
    // The knob's centre travels the track's whole width, so half of it reaches past
    // either end: the slider keeps that half clear of the text before it.
    Item {
        width: chip.sliderWidth + slider.knobRadius
        height: slider.height
        anchors.verticalCenter: parent.verticalCenter

        ScreenshotCompactSlider {
            id: slider
            objectName: "slider"
            x: knobRadius
            width: chip.sliderWidth
            value: chip.value
            from: chip.from
            to: chip.to
            onMoved: (value) => chip.moved(value)
        }
    }
}
