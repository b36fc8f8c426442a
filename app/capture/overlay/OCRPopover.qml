import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Tavrilune.Design
import Tavrilune.Capture

// The text recognition popover beside the selection: what recognition is doing, the
// recognised text to select and copy, its translation and the actions. Every button
// calls one controller operation; the popover keeps nothing of its own.
Item {
    id: popover

    required property QtObject controller
    required property ScreenshotOverlayViewModel model

    readonly property string ocrState: controller.recognition.state
    readonly property string translationState: controller.recognition.translationState
    readonly property bool waiting: ocrState === "idle" || ocrState === "recognizing"
    readonly property bool hasTranslation: controller.recognition.translatedText !== ""
    readonly property string scopeName: controller.recognition.translationScope === "fullTranscript" ? "全文" : "所选文字"

    objectName: "ocrPopover"
    x: model.ocrPopoverFrame.x
    y: model.ocrPopoverFrame.y
    width: model.ocrPopoverFrame.width
    height: model.ocrPopoverFrame.height

    ChromeShadow {
        anchors.fill: parent
        anchors.margins: -extent
        role: "panel"
        corner: 12
        color: ScreenshotToolbarChrome.popoverShadowColor
        radius: ScreenshotToolbarChrome.popoverShadow.radius
        offsetX: ScreenshotToolbarChrome.popoverShadow.x
        offsetY: ScreenshotToolbarChrome.popoverShadow.y
    }
    ChromeShape {
        anchors.fill: parent
        role: "panel"
        corner: 12
        fillColor: ScreenshotToolbarChrome.panelFill
    }
    ChromeBorder {
        anchors.fill: parent
        anchors.margins: -bleed
        role: "panel"
        corner: 12
        lineWidth: 1
        color: ScreenshotToolbarChrome.panelStroke
        calibrationColor: Theme.accent
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 7
            SymbolImage {
                Layout.preferredWidth: 13
                Layout.preferredHeight: 13
                name: "text.viewfinder"
                pointSize: 13
                color: Theme.accent
            }
            Text {
                text: "OCR 文本"
                font: ScreenshotToolbarChrome.font(13, "semibold", false)
                color: ScreenshotToolbarChrome.label
            }
            Item {
                Layout.fillWidth: true
            }
            ScreenshotToolbarButton {
                objectName: "closeOCR"
                symbol: "xmark"
                pointSize: 10
                title: "关闭 OCR 文本"
                tip: "关闭 OCR 文本（Esc）"
                onClicked: popover.controller.closeOCR()
            }
        }

        // Recognising, nothing found, or failed: a message in the middle of the panel.
        Item {
            visible: popover.ocrState !== "ready"
            Layout.fillHeight: true
        }
        RowLayout {
            objectName: "recognizing"
            visible: popover.waiting
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignHCenter
            spacing: 10
            Item {
                Layout.fillWidth: true
            }
            Controls.BusyIndicator {
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
                running: parent.visible
                // The basic and the Fusion styles draw with these.
                palette.dark: ScreenshotToolbarChrome.label
                palette.text: ScreenshotToolbarChrome.label
            }
            Text {
                text: "正在识别选区文字…"
                font: ScreenshotToolbarChrome.font(12, "medium", false)
                color: ScreenshotToolbarChrome.label
            }
            Item {
                Layout.fillWidth: true
            }
        }
        ColumnLayout {
            objectName: "recognitionMessage"
            visible: popover.ocrState === "empty" || popover.ocrState === "failed"
            Layout.fillWidth: true
            spacing: 10
            SymbolImage {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
                name: popover.ocrState === "failed" ? "exclamationmark.triangle" : "text.viewfinder"
                pointSize: 20
                color: popover.ocrState === "failed" ? Theme.warning : ScreenshotToolbarChrome.secondaryLabel
            }
            Text {
                objectName: "recognitionMessageText"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: popover.ocrState === "failed" ? popover.controller.recognition.failureMessage : "未识别到文字"
                font: popover.ocrState === "failed" ? ScreenshotToolbarChrome.font(11, "medium", false)
                                                    : ScreenshotToolbarChrome.font(12, "semibold", false)
                color: ScreenshotToolbarChrome.label
            }
            OCRTextButton {
                objectName: "retryOCR"
                Layout.alignment: Qt.AlignHCenter
                text: popover.ocrState === "failed" ? "重试" : "重新识别"
                onClicked: popover.controller.retryOCR()
            }
        }

        // The recognised text, its translation and the actions.
        Text {
            visible: popover.ocrState === "ready"
            text: "识别原文"
            font: ScreenshotToolbarChrome.font(10, "semibold", false)
            color: ScreenshotToolbarChrome.secondaryLabel
        }
        OCRSelectableText {
            objectName: "transcriptPane"
            visible: popover.ocrState === "ready"
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            text: popover.controller.recognition.transcript
            maximumHeight: popover.hasTranslation ? 105 : 190
            accessibleName: "OCR 识别原文"
            onCopySelection: (text) => popover.controller.copyOCRSelection(text)
        }

        RowLayout {
            objectName: "translating"
            visible: popover.ocrState === "ready" && popover.translationState === "translating"
            spacing: 8
            Controls.BusyIndicator {
                Layout.preferredWidth: 14
                Layout.preferredHeight: 14
                running: parent.visible
                palette.dark: ScreenshotToolbarChrome.secondaryLabel
                palette.text: ScreenshotToolbarChrome.secondaryLabel
            }
            Text {
                text: "正在翻译" + popover.scopeName + "…"
                font: ScreenshotToolbarChrome.font(10, "medium", false)
                color: ScreenshotToolbarChrome.secondaryLabel
            }
        }
        Rectangle {
            visible: popover.ocrState === "ready" && popover.translationState === "ready" && popover.hasTranslation
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: ScreenshotToolbarChrome.panelStroke
        }
        Text {
            objectName: "translationCaption"
            visible: popover.ocrState === "ready" && popover.translationState === "ready" && popover.hasTranslation
            text: popover.scopeName + " · 简体中文"
            font: ScreenshotToolbarChrome.font(10, "semibold", false)
            color: ScreenshotToolbarChrome.secondaryLabel
        }
        Text {
            objectName: "translationSource"
            visible: popover.ocrState === "ready" && popover.translationState === "ready" && popover.hasTranslation
                     && popover.controller.recognition.translationScope === "selection"
            Layout.fillWidth: true
            text: popover.controller.recognition.translationSourceText
            maximumLineCount: 2
            elide: Text.ElideRight
            wrapMode: Text.Wrap
            font: ScreenshotToolbarChrome.font(10, "regular", false)
            color: ScreenshotToolbarChrome.secondaryLabel
        }
        OCRSelectableText {
            objectName: "translationPane"
            visible: popover.ocrState === "ready" && popover.translationState === "ready" && popover.hasTranslation
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            text: popover.controller.recognition.translatedText
            maximumHeight: 90
            accessibleName: "OCR 中文译文"
            onCopySelection: (text) => popover.controller.copyOCRSelection(text)
        }
        RowLayout {
            objectName: "translationFailure"
            visible: popover.ocrState === "ready" && popover.translationState === "failed"
            Layout.fillWidth: true
            spacing: 8
            SymbolImage {
                Layout.preferredWidth: 13
                Layout.preferredHeight: 13
                name: "exclamationmark.triangle"
                pointSize: 13
                color: Theme.warning
            }
            Text {
                Layout.fillWidth: true
                text: popover.controller.recognition.translationFailureMessage
                maximumLineCount: 2
                elide: Text.ElideRight
                wrapMode: Text.Wrap
                font: ScreenshotToolbarChrome.font(10, "medium", false)
                color: ScreenshotToolbarChrome.secondaryLabel
            }
            OCRTextButton {
                objectName: "retryTranslation"
                text: "重试"
                onClicked: popover.controller.retryTranslation()
            }
        }

        // Below a message it centres it; below the text it keeps the actions at the bottom.
        Item {
            Layout.fillHeight: true
        }
        RowLayout {
            objectName: "ocrActions"
            visible: popover.ocrState === "ready"
            Layout.fillWidth: true
            spacing: 6
            ScreenshotToolbarButton {
                objectName: "copyTranscript"
                symbol: "doc.on.doc"
                title: "复制全文"
                onClicked: popover.controller.copyOCRTranscript()
            }
            // A disabled button takes no hover: its holder shows why it is disabled.
            Item {
                implicitWidth: translate.implicitWidth
                implicitHeight: translate.implicitHeight
                HoverHandler {
                    id: translateHover
                }
                AppToolTip.text: translate.tip
                AppToolTip.visible: translateHover.hovered && translate.dimmed
                AppToolTip.delay: 600

                ScreenshotToolbarButton {
                    id: translate
                    objectName: "translateTranscript"
                    anchors.fill: parent
                    symbol: "translate"
                    title: "全文英译中"
                    tip: popover.controller.recognition.translationAvailable ? "将 OCR 全文翻译为简体中文"
                                                                             : "当前构建未提供离线翻译"
                    dimmed: !popover.controller.recognition.translationAvailable || popover.translationState === "translating"
                    onClicked: popover.controller.requestFullTranslation()
                }
            }
            ScreenshotToolbarButton {
                objectName: "copyTranslation"
                visible: popover.hasTranslation
                symbol: "doc.on.doc.fill"
                title: "复制译文"
                onClicked: popover.controller.copyTranslation()
            }
            Item {
                Layout.fillWidth: true
            }
        }
    }
}
