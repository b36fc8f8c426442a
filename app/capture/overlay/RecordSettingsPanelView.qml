// The delegates here take their model data and the outer ids from their context: declared
// required or bound to this file, the Repeater builds them before they have a parent,
// which their anchors read. The lint allows the access.
// qmllint disable unqualified
import QtQuick
import QtQuick.Layouts
import Tavrilune.Design
import Tavrilune.Capture

// The record settings popover: every option of the recording over the controller's
// draft, the size and the space it will take, and the start. Its background drags it.
Item {
    id: root

    required property RecordSettingsPanelViewModel model

    implicitWidth: 300
    implicitHeight: rows.implicitHeight + 24

    // Without a compositing manager the panel is cut to its rounded rectangle.
    function reshape() {
        const panel = root.Window.window
        if (panel && panel.setVisibleShape)
            panel.setVisibleShape(Qt.rect(0, 0, width, height), 12)
    }
    onWidthChanged: reshape()
    onHeightChanged: reshape()

    Item {
        anchors.fill: parent

        RecordHUDWindowDragView {
            anchors.fill: parent
        }

        Rectangle {
            objectName: "panelFill"
            anchors.fill: parent
            radius: 12
            color: Theme.isDark ? Qt.rgba(0.14, 0.15, 0.18, 1) : Theme.bgElevated
        }
    }

    component RowLabel: Text {
        Layout.preferredWidth: 36
        font: ScreenshotToolbarChrome.font(11, "medium", false)
        color: ScreenshotToolbarChrome.secondaryLabel
    }

    component Choice: ScreenshotChoiceButtonStyle {
        property bool chosen: false
        isSelected: chosen
        horizontalPadding: 10
    }

    component Toggle: PanelToggle {
        small: true
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        contentItem: Text {
            text: parent.text
            font: ScreenshotToolbarChrome.font(11, "medium", false)
            color: ScreenshotToolbarChrome.label
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
    }

    ColumnLayout {
        id: rows
        x: 12
        y: 12
        width: root.width - 24
        spacing: 7

        RowLayout {
            spacing: 8
            RecordHUDDragHandle {}
            Text {
                text: "区域录屏"
                font: ScreenshotToolbarChrome.font(13, "semibold", false)
                color: ScreenshotToolbarChrome.label
            }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "sizeText"
                text: root.model.sizeText
                font: ScreenshotToolbarChrome.font(10, "medium", true)
                color: ScreenshotToolbarChrome.secondaryLabel
            }
        }

        RowLayout {
            spacing: 8
            RowLabel { text: "时长" }
            RecordDurationSecondsField { objectName: "durationField"; model: root.model }
            Item { Layout.fillWidth: true }
        }

        Flow {
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                model: root.model.presets
                delegate: ScreenshotChoiceButtonStyle {
                    objectName: "record-duration-" + modelData.seconds + "-" + modelData.selected
                    text: modelData.title
                    horizontalPadding: 7
                    isSelected: modelData.selected
                    onClicked: root.model.setDuration(modelData.seconds)
                }
            }
        }

        Text {
            objectName: "estimate"
            Layout.fillWidth: true
            text: root.model.estimateCaption
            wrapMode: Text.Wrap
            font: ScreenshotToolbarChrome.font(10, "medium", false)
            color: root.model.estimateIsLarge ? Theme.warning : ScreenshotToolbarChrome.secondaryLabel
        }

        RowLayout {
            spacing: 6
            RowLabel { text: "帧率" }
            Repeater {
                model: root.model.frameRates
                delegate: Choice {
                    text: modelData
                    horizontalPadding: 8
                    chosen: root.model.framesPerSecond === modelData
                    onClicked: root.model.setFramesPerSecond(modelData)
                }
            }
        }

        RowLayout {
            spacing: 6
            RowLabel { text: "格式" }
            Choice { text: "MP4"; chosen: root.model.isMP4; onClicked: root.model.setMP4(true) }
            Choice { objectName: "gifChoice"; text: "GIF"; chosen: !root.model.isMP4; onClicked: root.model.setMP4(false) }
            Item { Layout.fillWidth: true }
            Text {
                text: "画质"
                font: ScreenshotToolbarChrome.font(11, "medium", false)
                color: ScreenshotToolbarChrome.secondaryLabel
            }
            Choice { text: "高"; chosen: root.model.highQuality; onClicked: root.model.setHighQuality(true) }
            Choice { text: "低"; chosen: !root.model.highQuality; onClicked: root.model.setHighQuality(false) }
        }

        RowLayout {
            spacing: 14
            Toggle { text: "显示光标"; checked: root.model.showsCursor; onToggled: root.model.setShowsCursor(checked) }
            Toggle { text: "点击效果"; checked: root.model.showClickEffects; onToggled: root.model.setShowClickEffects(checked) }
        }

        RowLayout {
            spacing: 14
            Toggle { text: "按键显示"; checked: root.model.showKeyHUD; onToggled: root.model.setShowKeyHUD(checked) }
            Toggle { text: "倒计时 3-2-1"; checked: root.model.countdownEnabled; onToggled: root.model.setCountdownEnabled(checked) }
        }

        RowLayout {
            objectName: "audioRow"
            spacing: 14
            enabled: root.model.audioRowEnabled
            opacity: root.model.audioRowOpacity
            AppToolTip.text: root.model.audioTooltip
            AppToolTip.visible: audioHover.hovered
            AppToolTip.delay: 600
            HoverHandler { id: audioHover }
            Toggle { text: "系统声音"; checked: root.model.recordSystemAudio; onToggled: root.model.setRecordSystemAudio(checked) }
            Toggle {
                objectName: "microphoneToggle"
                text: root.model.microphoneTitle
                checked: root.model.recordMicrophone
                onToggled: root.model.setRecordMicrophone(checked)
            }
        }

        Toggle {
            objectName: "autoZoomToggle"
            enabled: root.model.isMP4
            text: root.model.autoZoomTitle
            checked: root.model.autoZoomEnabled
            onToggled: root.model.setAutoZoomEnabled(checked)
        }

        RowLayout {
            objectName: "intensityRow"
            spacing: 6
            enabled: root.model.zoomChoicesEnabled
            opacity: root.model.zoomChoicesOpacity
            RowLabel { text: "镜头" }
            Choice { text: "远"; chosen: root.model.intensity === "light"; onClicked: root.model.setIntensity("light") }
            Choice { text: "标准"; chosen: root.model.intensity === "standard"; onClicked: root.model.setIntensity("standard") }
            Choice { text: "近"; chosen: root.model.intensity === "strong"; onClicked: root.model.setIntensity("strong") }
        }

        RowLayout {
            objectName: "sensitivityRow"
            spacing: 6
            enabled: root.model.zoomChoicesEnabled
            opacity: root.model.zoomChoicesOpacity
            RowLabel { text: "灵敏度" }
            Choice { text: "低"; chosen: root.model.sensitivity === "low"; onClicked: root.model.setSensitivity("low") }
            Choice { text: "标准"; chosen: root.model.sensitivity === "standard"; onClicked: root.model.setSensitivity("standard") }
            Choice { text: "高"; chosen: root.model.sensitivity === "high"; onClicked: root.model.setSensitivity("high") }
        }

        RecordAutoZoomTipView {
            objectName: "autoZoomTip"
            Layout.fillWidth: true
            visible: root.model.showsAutoZoomTip
            model: root.model
        }

        RowLayout {
            ScreenshotToolButtonStyle {
                id: cancelButton
                objectName: "cancelButton"
                contentItem: Text {
                    text: "取消"
                    font: ScreenshotToolbarChrome.font(12, "medium", false)
                    color: cancelButton.foreground
                    verticalAlignment: Text.AlignVCenter
                }
                // Later: the panel, this button included, goes with the popover.
                onClicked: Qt.callLater(root.model.cancel)
            }
            Item { Layout.fillWidth: true }
            ScreenshotToolButtonStyle {
                id: startButton
                objectName: "startButton"
                isSelected: true
                contentItem: Row {
                    spacing: 4
                    SymbolImage {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 13
                        height: 13
                        name: "record.circle.fill"
                        pointSize: 13
                        color: startButton.foreground
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "开始录制"
                        font: ScreenshotToolbarChrome.font(12, "semibold", false)
                        color: startButton.foreground
                    }
                }
                onClicked: Qt.callLater(root.model.start)
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: "transparent"
        border.width: 1
        border.color: ScreenshotToolbarChrome.panelStroke
    }
}
