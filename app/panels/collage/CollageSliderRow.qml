import QtQuick
import QtQuick.Templates as T
import Tavrilune.Design
import Tavrilune.Collage

// A style length with its slider: the title, the value as a whole number, and a small
// accent slider over `from`...`to`. The slider shows the bound value as it is (a stored
// value beyond the range keeps its number) and writes only whole numbers inside the
// range, through `edited`.
Column {
    id: root

    property string title
    property real value
    property real from: 0
    property real to: 80
    signal edited(real value)

    // Halves away from zero, as the number is printed.
    function wholeNumber(x) {
        return Math.sign(x) * Math.round(Math.abs(x))
    }
    // What the slider stores for a position.
    function write(x) {
        root.edited(Math.min(root.to, Math.max(root.from, wholeNumber(x))))
    }

    spacing: 3

    Item {
        width: root.width
        height: Math.max(titleText.implicitHeight, valueText.implicitHeight)

        Text {
            id: titleText
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            font: Theme.hintFont
            color: Theme.textMuted
        }

        Text {
            id: valueText
            objectName: "sliderValue"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: String(root.wholeNumber(root.value))
            font: ControlStyle.systemFont(10, "semibold", "monospaced")
            color: root.value > 0.5 ? Theme.textPrimary : Theme.textDim
        }
    }

    T.Slider {
        id: slider
        objectName: "slider"
        width: root.width
        implicitHeight: 14
        from: root.from
        to: root.to
        value: root.value
        focusPolicy: Qt.NoFocus
        Accessible.name: root.title
        onMoved: root.write(value)

        background: Item {
            Rectangle {
                x: slider.leftPadding + slider.handle.width / 2
                y: (parent.height - height) / 2
                width: slider.availableWidth - slider.handle.width
                height: 3
                radius: 1.5
                color: Theme.border

                Rectangle {
                    width: slider.visualPosition * parent.width
                    height: parent.height
                    radius: parent.radius
                    color: Theme.accent
                }
            }
        }

        handle: Rectangle {
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: (slider.height - height) / 2
            width: 12
            height: 12
            radius: 6
            color: Theme.bgElevated
            border.width: 1
            border.color: Theme.opacity(Theme.accent, 0.8)
        }
    }
}
