import QtQuick
import QtQuick.Templates as T
import Tavrilune.Design

// The folder that new copies go into: a dot of its colour, "正在收集：" and its name on
// one line (cut short when the chip is given less room, never wrapped) and a stop
// button, on a capsule tinted with the folder's colour. `group` is a folder value
// ({name, colorIndex, folderColor}); the host decides what stopping does.
Item {
    id: root

    property var group: ({})

    signal stop()

    readonly property color folderColor: root.group && root.group.folderColor !== undefined ? root.group.folderColor
                                                                                          : Theme.accent

    implicitWidth: dot.width + title.implicitWidth + stopButton.width + 2 * 6 + 2 * 9
    implicitHeight: Math.max(title.implicitHeight, stopButton.height, dot.height) + 2 * 4

    Rectangle {
        objectName: "collectingCapsule"
        anchors.fill: parent
        radius: height / 2
        color: Theme.opacity(root.folderColor, 0.16)
        border.width: 1
        border.color: Theme.opacity(root.folderColor, 0.45)
    }

    Rectangle {
        id: dot
        objectName: "collectingDot"
        x: 9
        anchors.verticalCenter: parent.verticalCenter
        width: 8
        height: 8
        radius: 4
        color: root.folderColor
    }

    Text {
        id: title
        objectName: "collectingTitle"
        x: dot.x + dot.width + 6
        width: Math.max(0, stopButton.x - 6 - x)
        anchors.verticalCenter: parent.verticalCenter
        text: "正在收集：" + (root.group && root.group.name !== undefined ? root.group.name : "")
        font: ControlStyle.systemFont(11, "semibold")
        color: Theme.textPrimary
        maximumLineCount: 1
        wrapMode: Text.NoWrap
        elide: Text.ElideRight
    }

    T.AbstractButton {
        id: stopButton
        objectName: "collectingStop"
        x: root.width - 9 - width
        anchors.verticalCenter: parent.verticalCenter
        width: 14
        height: 14
        focusPolicy: Qt.NoFocus
        hoverEnabled: true
        Accessible.name: "停止收集"
        AppToolTip.text: "停止收集"
        AppToolTip.visible: hovered
        AppToolTip.delay: 600
        onClicked: root.stop()

        contentItem: SymbolImage {
            name: "stop.circle.fill"
            pointSize: 12
            color: Theme.textMuted
        }
    }
}
