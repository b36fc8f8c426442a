import QtQuick
import QtQuick.Templates as T
import Tavrilune.Design

// The search box of the history panels. The owner binds `text` and stores each edit
// from `edited`; it moves keyboard focus into the box by changing `focusRequestID`.
Item {
    id: root

    property string placeholder
    property alias text: input.text
    property alias focusRequestID: logic.focusRequestID
    property bool compactToolbar: false
    readonly property bool isFocused: input.activeFocus

    // The user typed or cleared the box.
    signal edited(string text)
    // Return in the box.
    signal submitted()
    // The box gained or lost keyboard focus.
    signal focusStateChanged(bool focused)

    readonly property bool brutalChrome: Theme.buttonChrome === "brutal"

    implicitWidth: 240
    implicitHeight: compactToolbar ? 28 : 32

    Accessible.role: Accessible.EditableText
    Accessible.name: placeholder

    SearchFieldLogic {
        id: logic
        focused: input.activeFocus
        onFocusRequested: input.forceActiveFocus()
        onFocusReported: (focused) => root.focusStateChanged(focused)
    }

    ChromeShape {
        anchors.fill: parent
        role: "capsule"
        fillColor: Theme.bgHighlight
    }

    ChromeBorder {
        anchors.fill: parent
        anchors.margins: -bleed
        role: "capsule"
        lineWidth: 1
        color: root.isFocused ? Theme.opacity(Theme.accent, 0.75) : Theme.border
        calibrationColor: Theme.accentSecondary

        Behavior on color {
            enabled: !Theme.reduceMotion
            ColorAnimation { duration: Theme.hoverDuration; easing.type: Theme.hoverEasing }
        }
    }

    AppIcon {
        id: magnifier
        objectName: "searchMagnifier"
        anchors.verticalCenter: parent.verticalCenter
        x: 12
        systemName: "magnifyingglass"
        size: "xs"
        style: "plain"
        foregroundColor: root.isFocused ? Theme.accent : Theme.textMuted

        Behavior on foregroundColor {
            enabled: !Theme.reduceMotion
            ColorAnimation { duration: Theme.hoverDuration; easing.type: Theme.hoverEasing }
        }
    }

    TextInput {
        id: input
        objectName: "searchInput"
        anchors.left: magnifier.right
        anchors.leftMargin: 8
        anchors.right: clear.visible ? clear.left : parent.right
        anchors.rightMargin: clear.visible ? 8 : 12
        anchors.verticalCenter: parent.verticalCenter
        clip: true
        color: Theme.textPrimary
        selectionColor: Theme.opacity(Theme.accent, 0.4)
        selectedTextColor: Theme.textPrimary
        font: ControlStyle.kitBodyRegularFont
        onTextEdited: root.edited(text)
        onAccepted: root.submitted()

        Text {
            anchors.fill: parent
            verticalAlignment: Text.AlignVCenter
            visible: input.text.length === 0
            text: root.placeholder
            font: input.font
            color: Theme.textDim
            elide: Text.ElideRight
        }
    }

    T.AbstractButton {
        id: clear
        objectName: "searchClear"
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: parent.right
        anchors.rightMargin: 12
        width: 16
        height: 16
        // A blank is still text worth clearing.
        visible: input.text.length > 0
        // Clearing leaves keyboard focus where it was.
        focusPolicy: Qt.NoFocus
        hoverEnabled: true
        Accessible.name: "清空搜索"
        AppToolTip.text: "清空搜索"
        AppToolTip.visible: hovered
        AppToolTip.delay: 600
        onClicked: {
            input.clear()
            root.edited("")
        }

        contentItem: AppIcon {
            systemName: "xmark.circle.fill"
            size: "xs"
            style: "plain"
            foregroundColor: Theme.textMuted
        }
    }
}
