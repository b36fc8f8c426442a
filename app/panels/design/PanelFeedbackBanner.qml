import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tavrilune.Design

// A one-line message with an optional action and a close button. The owner decides
// when it shows and when it goes.
Item {
    id: root

    property string message
    property string systemImage
    property color tint: Theme.accent
    // Both must be given for the action button to show.
    property string actionTitle
    property var action: null

    // The close button was pressed.
    signal dismissed()

    readonly property bool pixelChrome: Theme.buttonChrome === "pixel"
    readonly property bool hasAction: actionTitle !== "" && typeof action === "function"

    implicitWidth: row.implicitWidth + 24
    implicitHeight: 34

    Accessible.role: Accessible.AlertMessage
    Accessible.name: message

    ChromeShadow {
        anchors.fill: parent
        anchors.margins: -extent
        role: "card"
        // A surface casts a shadow as strong as it is opaque.
        color: root.pixelChrome ? Theme.border
                                : Theme.opacity("black", Theme.elevatedShadowOpacity * Theme.bgElevated.a)
        radius: root.pixelChrome ? 0 : 12
        offsetX: root.pixelChrome ? 3 : 0
        offsetY: root.pixelChrome ? 3 : 4
    }

    ChromeShape {
        anchors.fill: parent
        role: "card"
        fillColor: Theme.bgElevated
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: Units.spacingM

        AppIcon {
            systemName: root.systemImage
            size: "sm"
            style: "badge"
            badgeColor: root.tint
        }

        Text {
            objectName: "bannerMessage"
            Layout.fillWidth: true
            text: root.message
            font: Theme.labelFont
            color: Theme.textPrimary
            maximumLineCount: 1
            elide: Text.ElideRight
        }

        T.AbstractButton {
            objectName: "bannerAction"
            visible: root.hasAction
            focusPolicy: Qt.NoFocus
            hoverEnabled: true
            padding: 2
            implicitWidth: implicitContentWidth + leftPadding + rightPadding
            implicitHeight: implicitContentHeight + topPadding + bottomPadding
            Accessible.name: root.actionTitle
            onClicked: root.action()

            contentItem: Text {
                text: root.actionTitle
                font.pixelSize: 11
                font.underline: parent.hovered
                color: Theme.accent
            }
        }

        T.AbstractButton {
            objectName: "bannerClose"
            focusPolicy: Qt.NoFocus
            implicitWidth: 16
            implicitHeight: 16
            Accessible.name: "关闭提示"
            onClicked: root.dismissed()

            contentItem: AppIcon {
                systemName: "xmark"
                size: "xs"
                style: "plain"
                foregroundColor: Theme.textMuted
            }
        }
    }

    ChromeBorder {
        anchors.fill: parent
        anchors.margins: -bleed
        role: "card"
        lineWidth: 1
        color: Theme.border
        calibrationColor: root.tint
    }
}
