import QtQuick
import Tavrilune.Design
import Tavrilune.Capture

// The toolbar's second row: the options of the current tool, then those of the exported
// image. The three tool groups are all laid out on top of each other and only the current
// one shows, so a tool change cross-fades them in place. Every chip shows the
// controller's value and writes through its operation, so a value the controller clamps
// or refuses springs back at once.
Row {
    id: row

    required property QtObject controller

    readonly property string tool: controller.document.annotationTool
    readonly property bool isText: tool === "text"
    readonly property bool isMosaic: tool === "mosaic"
    readonly property bool isDrawing: !isText && !isMosaic
    // The padding slider is dragged: the toolbar's place depends on the padding.
    readonly property bool paddingDragged: paddingChip.pressed

    spacing: 6

    Item {
        objectName: "toolOptions"
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(textGroup.implicitWidth, mosaicGroup.implicitWidth, drawingGroup.implicitWidth)
        height: 24
        clip: true

        OptionGroup {
            id: textGroup
            objectName: "textOptions"
            shown: row.isText

            ScreenshotSliderChip {
                objectName: "fontSizeChip"
                icon: "textSize"
                title: "字号"
                from: 0.022
                to: 0.09
                value: row.controller.document.textDraft !== undefined ? row.controller.document.textDraft.fontSizeNormalized
                                                              : row.controller.document.textFontNormalized
                onMoved: (value) => row.controller.document.updateTextFontSize(value)
            }
            ScreenshotColorChip {
                controller: row.controller
            }
            NumberedTextChip {
                controller: row.controller
            }
        }

        OptionGroup {
            id: mosaicGroup
            objectName: "mosaicOptions"
            shown: row.isMosaic

            ScreenshotSliderChip {
                objectName: "mosaicChip"
                icon: "mosaicSize"
                title: "颗粒"
                from: 6
                to: 36
                value: row.controller.document.mosaicBlockSize
                onMoved: (value) => row.controller.document.updateMosaicBlockSize(value)
            }
        }

        OptionGroup {
            id: drawingGroup
            objectName: "drawingOptions"
            shown: row.isDrawing

            ScreenshotSliderChip {
                objectName: "strokeWidthChip"
                icon: "strokeWidth"
                title: "粗细"
                from: 0.0025
                to: 0.05
                value: row.controller.document.strokeWidthNormalized
                valueText: ScreenshotToolbarChrome.strokeWidthText(row.controller.document.strokeWidthNormalized)
                onMoved: (value) => row.controller.document.updateStrokeWidth(value)
            }
            ScreenshotLineStyleChip {
                visible: row.tool === "line" || row.tool === "pen"
                controller: row.controller
            }
            ScreenshotOptionChip {
                objectName: "arrowCurveChip"
                visible: row.tool === "arrow"
                tip: "弧形箭头"
                ScreenshotStrokeSample {
                    anchors.verticalCenter: parent.verticalCenter
                    kind: "curvedArrow"
                    color: row.controller.document.arrowCurved ? Theme.accent : ScreenshotToolbarChrome.label
                }
                ScreenshotChipLabel {
                    text: "弧度"
                }
                ScreenshotCompactToggle {
                    objectName: "toggle"
                    anchors.verticalCenter: parent.verticalCenter
                    isOn: row.controller.document.arrowCurved
                    accessibilityTitle: "箭头弧度"
                    onToggled: (isOn) => {
                        row.controller.document.arrowCurved = isOn
                        row.controller.document.persistStyle()
                    }
                }
            }
            NumberedTextChip {
                visible: row.tool === "line" || row.tool === "rectangle" || row.tool === "arrow"
                controller: row.controller
            }
            ScreenshotSliderChip {
                objectName: "rectangleCornerChip"
                visible: row.tool === "rectangle"
                tip: "矩形圆角"
                icon: "rectangleCornerRadius"
                title: "圆角"
                from: 0
                to: 40
                sliderWidth: 48
                value: row.controller.document.rectangleCornerRadius
                valueText: ScreenshotToolbarChrome.roundedText(row.controller.document.rectangleCornerRadius)
                onMoved: (value) => row.controller.document.updateRectangleCornerRadius(value)
            }
            ScreenshotColorChip {
                controller: row.controller
            }
        }
    }

    ScreenshotToolbarDivider {
        anchors.verticalCenter: parent.verticalCenter
    }
    ScreenshotSliderChip {
        objectName: "cornerRadiusChip"
        anchors.verticalCenter: parent.verticalCenter
        icon: "cornerRadius"
        title: "圆角"
        from: 0
        to: 120
        sliderWidth: 48
        value: row.controller.document.liveCornerRadius
        onMoved: (value) => row.controller.document.updateSessionCornerRadius(value)
    }
    ScreenshotSliderChip {
        id: paddingChip
        objectName: "paddingChip"
        anchors.verticalCenter: parent.verticalCenter
        icon: "contentPadding"
        title: "间距"
        from: 0
        to: 120
        sliderWidth: 48
        value: row.controller.document.liveContentPadding
        onMoved: (value) => row.controller.document.updateSessionContentPadding(value)
    }
    ScreenshotOptionChip {
        objectName: "shadowChip"
        anchors.verticalCenter: parent.verticalCenter
        ScreenshotChipIcon {
            anchors.verticalCenter: parent.verticalCenter
            icon: "shadow"
            title: "阴影"
        }
        ScreenshotChipLabel {
            text: "阴影"
        }
        ScreenshotCompactToggle {
            objectName: "toggle"
            anchors.verticalCenter: parent.verticalCenter
            isOn: row.controller.document.liveShadowEnabled
            accessibilityTitle: "阴影"
            onToggled: (isOn) => {
                row.controller.document.liveShadowEnabled = isOn
                row.controller.document.persistStyle()
            }
        }
    }

    // The shared numbering of texts, lines, rectangles and arrows. A refused change (a
    // text that cannot be committed yet) leaves the switch as it was.
    component NumberedTextChip: ScreenshotOptionChip {
        id: numbered
        required property QtObject controller
        objectName: "numberedTextChip"
        tip: "标注序号：文字、矩形、直线、箭头共用一串序号，换工具后接着往下排"
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "①"
            font: ScreenshotToolbarChrome.font(10, "semibold", false)
            color: numbered.controller.document.numberedTextEnabled ? Theme.accent : ScreenshotToolbarChrome.label
        }
        ScreenshotCompactToggle {
            objectName: "toggle"
            anchors.verticalCenter: parent.verticalCenter
            isOn: numbered.controller.document.numberedTextEnabled
            accessibilityTitle: "标注序号"
            onToggled: (isOn) => {
                if (isOn !== numbered.controller.document.numberedTextEnabled) {
                    numbered.controller.document.toggleNumberedText()
                }
            }
        }
    }

    // One tool's chips. A hidden group fades out 4 points lower and takes no input; under
    // reduced motion it switches at once, without the slide.
    // A hidden group keeps its place under the shown one; once it has faded out it is no
    // longer visible either, since a disabled item still takes hover: its swatches would
    // otherwise catch the pointer above the shown ones and name their own colours there.
    component OptionGroup: Row {
        property bool shown: false
        spacing: 6
        opacity: shown ? 1 : 0
        visible: shown || opacity > 0
        y: shown || Theme.reduceMotion ? 0 : 4
        enabled: shown
        Accessible.ignored: !shown

        Behavior on opacity {
            enabled: !Theme.reduceMotion
            NumberAnimation {
                duration: ScreenshotToolbarChrome.optionSwitchDuration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: ScreenshotToolbarChrome.optionSwitchCurve
            }
        }
        Behavior on y {
            enabled: !Theme.reduceMotion
            NumberAnimation {
                duration: ScreenshotToolbarChrome.optionSwitchDuration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: ScreenshotToolbarChrome.optionSwitchCurve
            }
        }
    }
}
