import QtQuick
import Tavrilune.Design
import Tavrilune.Settings

// The question before a budget that evicts records is applied: a card over the dimmed
// settings window, which takes no input while it stands. Escape cancels.
Item {
    id: root

    required property SettingsPanelModel panel

    visible: panel.showHistoryCleanupConfirmation
    onVisibleChanged: if (visible) card.forceActiveFocus()

    Accessible.role: Accessible.AlertMessage
    Accessible.name: "确认清理历史记录？"

    Rectangle {
        anchors.fill: parent
        color: Theme.opacity("black", 0.32)
    }

    // Clicks and wheel turns beside the card reach nothing below.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }

    CardSurface {
        id: card
        objectName: "cleanupCard"
        anchors.centerIn: parent
        width: Math.min(360, root.width - 48)
        height: content.implicitHeight + 40
        focus: true

        Keys.onEscapePressed: root.panel.cancelHistoryCleanup()

        Column {
            id: content
            x: 20
            y: 20
            width: card.width - 40
            spacing: Units.spacingL

            Text {
                width: parent.width
                text: "确认清理历史记录？"
                font: Theme.sectionTitleFont
                color: Theme.textPrimary
                wrapMode: Text.Wrap
            }

            Text {
                objectName: "cleanupMessage"
                width: parent.width
                visible: text !== ""
                text: root.panel.historyCleanupMessage
                font: ControlStyle.systemFont(12)
                color: Theme.textSecondary
                wrapMode: Text.Wrap
            }

            Item {
                width: parent.width
                height: confirm.implicitHeight + 6

                Row {
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    spacing: Units.spacingM

                    CapsuleButton {
                        objectName: "cancelCleanupButton"
                        text: "取消"
                        onClicked: root.panel.cancelHistoryCleanup()
                    }

                    CapsuleButton {
                        id: confirm
                        objectName: "confirmCleanupButton"
                        text: "确认并应用"
                        // Destructive: it deletes records.
                        contentItem: Text {
                            text: confirm.text
                            font: confirm.font
                            color: Theme.danger
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        onClicked: root.panel.confirmHistoryCleanup()
                    }
                }
            }
        }
    }
}
