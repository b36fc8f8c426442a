import QtQuick
import Tavrilune.Design

// The picture of a QR code, fitted into the box with 12 points of white around it and
// drawn without smoothing so that the modules stay sharp; or, for a file that cannot be
// read, two lines of advice; or, while it loads, a turning arrow. The card's clip and
// outline follow what is drawn: the white square, the advice, or the whole box while
// loading.
Item {
    id: root

    property string path

    readonly property real padding: 12
    readonly property bool loaded: preview.hasImage
    readonly property bool missing: !preview.hasImage && preview.isFinal
    // The fitted picture in whole points, so that every pixel is one of the image's.
    readonly property size fitted: {
        const source = preview.imageSize
        if (source.width <= 0 || source.height <= 0) return Qt.size(0, 0)
        const scale = Math.min((width - 2 * padding) / source.width, (height - 2 * padding) / source.height)
        return Qt.size(Math.max(0, Math.floor(source.width * scale)), Math.max(0, Math.floor(source.height * scale)))
    }
    readonly property rect drawnFrame: loaded
        ? Qt.rect(Math.round((width - fitted.width) / 2) - padding, Math.round((height - fitted.height) / 2) - padding,
                  fitted.width + 2 * padding, fitted.height + 2 * padding)
        : missing ? Qt.rect(advice.x, advice.y, advice.width, advice.height)
                  : Qt.rect(0, 0, width, height)

    ChromeShape {
        objectName: "qrImageBackground"
        visible: root.loaded
        x: root.drawnFrame.x
        y: root.drawnFrame.y
        width: root.drawnFrame.width
        height: root.drawnFrame.height
        role: "card"
        fillColor: "white"
    }

    AsyncImagePreview {
        id: preview
        objectName: "qrImagePreview"
        x: root.drawnFrame.x + root.padding
        y: root.drawnFrame.y + root.padding
        width: root.fitted.width
        height: root.fitted.height
        path: root.path
        maxPixelSize: 512
        active: true
        smooth: false
        clipRole: "card"
        clipRect: Qt.rect(-root.padding, -root.padding, width + 2 * root.padding, height + 2 * root.padding)
    }

    Column {
        id: advice
        objectName: "qrMissing"
        visible: root.missing
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width)
        spacing: Units.spacingM

        SymbolImage {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 24
            height: 24
            name: "exclamationmark.triangle"
            pointSize: 24
            color: Theme.textMuted
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, root.width)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "图片文件不存在"
            font: ControlStyle.systemFont(12, "semibold")
            color: Theme.textMuted
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, root.width)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "请删除后从复制记录重新生成。"
            font: ControlStyle.systemFont(10)
            color: Theme.textMuted
        }
    }

    Column {
        id: loadingState
        objectName: "qrLoading"
        visible: !root.loaded && !root.missing
        anchors.centerIn: parent
        spacing: Units.spacingS

        SymbolImage {
            objectName: "qrLoadingSpinner"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 18
            height: 18
            name: "arrow.clockwise"
            pointSize: 18
            color: Theme.textMuted

            RotationAnimator on rotation {
                from: 0
                to: 360
                duration: 1000
                loops: Animation.Infinite
                running: loadingState.visible && !Theme.reduceMotion
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "图片加载中"
            // The list is built anew for each theme, which gives the font of the new one.
            font: ControlStyle.kitFootnoteFont
            color: Theme.textMuted
        }
    }

    ChromeBorder {
        objectName: "qrImageBorder"
        x: root.drawnFrame.x - bleed
        y: root.drawnFrame.y - bleed
        width: root.drawnFrame.width + 2 * bleed
        height: root.drawnFrame.height + 2 * bleed
        role: "card"
        lineWidth: 1
        color: Theme.border
        calibrationColor: Theme.accent
    }
}
