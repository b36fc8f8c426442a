import QtQuick
import Tavrilune.Design
import Tavrilune.Settings

// A value in the sidebar's footer that a click copies. It shows "已复制" for 1.4 s
// after a copy, and a copy glyph while the pointer is over it.
Item {
    id: root

    required property SettingsPanelModel panel
    property string label
    property string value
    property string accessibilityName

    readonly property bool hovering: hover.hovered
    readonly property bool didCopy: copyState.didCopy

    implicitHeight: Math.max(22, valueText.implicitHeight)

    Accessible.role: Accessible.Button
    Accessible.name: accessibilityName + " " + value
    Accessible.description: "点击复制"
    Accessible.onPressAction: copyState.copy()

    AppToolTip.text: "点击复制"
    AppToolTip.visible: hovering
    AppToolTip.delay: 600

    SettingsCopyableLabelState {
        id: copyState
        panel: root.panel
        value: root.value
    }

    HoverSurface {
        anchors.fill: parent
        cornerRadius: 6
        hovering: root.hovering
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }

    TapHandler {
        onTapped: copyState.copy()
    }

    Text {
        id: caption
        x: 6
        anchors.verticalCenter: parent.verticalCenter
        visible: root.label !== ""
        width: visible ? implicitWidth : 0
        text: root.label
        font: copyState.font
        color: Theme.textMuted
    }

    Text {
        id: valueText
        objectName: "copyableValue"
        anchors.left: caption.right
        anchors.leftMargin: caption.visible ? 6 : 0
        anchors.right: trailing.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        text: root.value
        font: copyState.font
        color: root.hovering || root.didCopy ? Theme.textPrimary : Theme.textMuted
        maximumLineCount: 1
        elide: Text.ElideMiddle

        Behavior on color {
            enabled: !Theme.reduceMotion
            ColorAnimation { duration: Theme.hoverDuration; easing.type: Theme.hoverEasing }
        }
    }

    Item {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        width: copied.implicitWidth
        height: copied.implicitHeight

        Text {
            id: copied
            objectName: "copiedMark"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "已复制"
            font: ControlStyle.systemFont(10, "semibold")
            color: Theme.accent
            opacity: root.didCopy ? 1 : 0

            Behavior on opacity {
                enabled: !Theme.reduceMotion
                NumberAnimation { duration: Theme.hoverDuration; easing.type: Theme.hoverEasing }
            }
        }

        SymbolImage {
            objectName: "copyGlyph"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 10
            height: 10
            name: "doc.on.doc"
            pointSize: 10
            color: Theme.textMuted
            opacity: !root.didCopy && root.hovering ? 1 : 0

            Behavior on opacity {
                enabled: !Theme.reduceMotion
                NumberAnimation { duration: Theme.hoverDuration; easing.type: Theme.hoverEasing }
            }
        }
    }
}
